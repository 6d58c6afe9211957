#include "support/FlashCounter.h"

#include <algorithm>

#include "engine/render/ColorSpace.h"

double FlashCounter::relative_luminance(const std::uint8_t* rgb) {
    const auto linear = [](std::uint8_t channel) {
        return color_space::srgb_to_linear(channel / 255.0f);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

void FlashCounter::add(const Image& frame) {
    for (int ty = 0; ty < GRID; ++ty) {
        for (int tx = 0; tx < GRID; ++tx) {
            double sum = 0.0;
            int count = 0;
            for (int y = ty * frame.height / GRID; y < (ty + 1) * frame.height / GRID; ++y) {
                for (int x = tx * frame.width / GRID; x < (tx + 1) * frame.width / GRID; ++x) {
                    sum += relative_luminance(
                        &frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4]);
                    ++count;
                }
            }
            _follow(_tiles[ty * GRID + tx], count ? sum / count : 0.0);
        }
    }
    ++_frames;
}

void FlashCounter::_follow(Tile& tile, double level) {
    tile.history.push_back(level);
    const std::size_t now = tile.history.size() - 1;
    if (tile.phase == Tile::Phase::LOW) {
        // A sudden rise: against the lowest of the last two frames, not a slow drift.
        const std::size_t from = now >= 2 ? now - 2 : 0;
        const double before = *std::min_element(tile.history.begin() + from, tile.history.end());
        if (level - before >= _threshold) {
            tile.phase = Tile::Phase::HIGH;
            tile.high = level;
            tile.rise_frame = now;
        }
        return;
    }
    tile.high = std::max(tile.high, level);
    if (tile.high - level >= _threshold) {
        tile.starts.push_back(tile.rise_frame);
        tile.phase = Tile::Phase::LOW;
    }
}

int FlashCounter::most_within(std::size_t window) const {
    int most = 0;
    for (const Tile& tile : _tiles) {
        for (std::size_t i = 0; i < tile.starts.size(); ++i) {
            const auto end = std::lower_bound(tile.starts.begin() + i, tile.starts.end(),
                                              tile.starts[i] + window);
            most = std::max(most, static_cast<int>(end - (tile.starts.begin() + i)));
        }
    }
    return most;
}
