#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/Image.h"

// Counts flashes in a sequence of captured frames, one frame a tick. The frame is cut
// into a grid of tiles and the mean relative luminance (WCAG: 0.2126 R + 0.7152 G +
// 0.0722 B of the linear channels) of each tile is followed. A flash is a pair of
// opposing changes: a rise of at least `threshold` within two frames, then a fall of
// at least `threshold` from the peak, both within `longest` frames (a light that comes
// on and goes off seconds later is no flash). A threshold below the usual 0.1 counts weaker
// flashes too, so the count is on the strict side.
class FlashCounter {
public:
    static constexpr int GRID = 4;

    explicit FlashCounter(double threshold = 0.03, std::size_t longest = 60)
        : _threshold(threshold), _longest(longest) {}

    // Follows a rectangle of the frame besides the grid, in pixels: a small thing that
    // blinks flashes in its own area.
    void watch(int x, int y, int width, int height);
    void add(const Image& frame);
    // The most flashes that start within any `window` frames, in any one tile.
    int most_within(std::size_t window) const;
    std::size_t frames() const { return _frames; }
    // "tile T at frame F (low L, peak P)" for each flash, for a failure's message.
    std::string describe() const;

    static double relative_luminance(const std::uint8_t* rgb);

private:
    struct Area {
        int x, y, width, height;
    };
    struct Tile {
        enum class Phase { LOW, HIGH } phase = Phase::LOW;
        double high = 0.0;
        std::size_t rise_frame = 0;
        double rise_from = 0.0;
        std::vector<double> history;
        std::vector<std::size_t> starts;  // the frames at which counted flashes rose
        std::vector<std::string> notes;
    };

    void _follow(Tile& tile, double level);
    static double _mean_luminance(const Image& frame, const Area& area);

    double _threshold;
    std::size_t _longest;
    std::size_t _frames = 0;
    std::vector<Area> _watched;
    std::vector<Tile> _tiles = std::vector<Tile>(GRID * GRID);
};
