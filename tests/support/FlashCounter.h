#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/Image.h"

// Counts flashes in a sequence of captured frames, one frame a tick. The frame is cut
// into a grid of tiles and the mean relative luminance (WCAG: 0.2126 R + 0.7152 G +
// 0.0722 B of the linear channels) of each tile is followed. A flash is a pair of
// opposing changes: a rise of at least `threshold` within two frames, then a fall of
// at least `threshold` from the peak. A threshold below the usual 0.1 counts weaker
// flashes too, so the count is on the strict side.
class FlashCounter {
public:
    static constexpr int GRID = 4;

    explicit FlashCounter(double threshold = 0.03) : _threshold(threshold) {}

    void add(const Image& frame);
    // The most flashes that start within any `window` frames, in any one tile.
    int most_within(std::size_t window) const;
    std::size_t frames() const { return _frames; }

    static double relative_luminance(const std::uint8_t* rgb);

private:
    struct Tile {
        enum class Phase { LOW, HIGH } phase = Phase::LOW;
        double high = 0.0;
        std::size_t rise_frame = 0;
        std::vector<double> history;
        std::vector<std::size_t> starts;  // the frames at which counted flashes rose
    };

    void _follow(Tile& tile, double level);

    double _threshold;
    std::size_t _frames = 0;
    std::vector<Tile> _tiles = std::vector<Tile>(GRID * GRID);
};
