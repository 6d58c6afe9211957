/*
 * Turns captured frames into a brightness history per tile and finds the flashes in each with a
 * two-state machine. add() measures the grid tiles, then the watched areas, and hands each mean to
 * _follow, which records a flash under its rising frame once the fall comes. most_within() and
 * describe() only read those records. Areas should be watched before the first frame, as a tile
 * numbers frames by its own history.
 */
#include "support/FlashCounter.h"

#include <algorithm>

#include "engine/render/ColorSpace.h"

double FlashCounter::relative_luminance(const std::uint8_t* rgb) {
    const auto linear = [](std::uint8_t channel) {
        return color_space::srgb_to_linear(channel / 255.0f);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

void FlashCounter::watch(int x, int y, int width, int height) {
    _watched.push_back({x, y, width, height});
    // Area i uses tile 16 + i, after the 16 of the grid, so both lists must grow together.
    _tiles.emplace_back();
}

double FlashCounter::_mean_luminance(const Image& frame, const Area& area) {
    double sum = 0.0;
    int count = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, frame.height); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, frame.width); ++x) {
            sum += relative_luminance(
                &frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4]);
            ++count;
        }
    }
    // An area wholly outside the frame has no pixels and counts as black.
    return count ? sum / count : 0.0;
}

void FlashCounter::add(const Image& frame) {
    for (int ty = 0; ty < GRID; ++ty) {
        for (int tx = 0; tx < GRID; ++tx) {
            const Area tile{tx * frame.width / GRID, ty * frame.height / GRID, frame.width / GRID,
                            frame.height / GRID};
            _follow(_tiles[ty * GRID + tx], _mean_luminance(frame, tile));
        }
    }
    for (std::size_t i = 0; i < _watched.size(); ++i)
        _follow(_tiles[GRID * GRID + i], _mean_luminance(frame, _watched[i]));
    ++_frames;
}

void FlashCounter::_follow(Tile& tile, double level) {
    tile.history.push_back(level);
    const std::size_t now = tile.history.size() - 1;
    if (tile.phase == Tile::Phase::LOW) {
        // A sudden rise: against the lowest of the last two frames, not a slow drift.
        const std::size_t from = now >= 2 ? now - 2 : 0;
        // The window includes the current level. With levels 0.10, 0.12, 0.14 and a threshold of
        // 0.03, the step of 0.02 is too small, but 0.14 - 0.10 = 0.04 starts a rise.
        const double before = *std::min_element(tile.history.begin() + from, tile.history.end());
        if (level - before >= _threshold) {
            tile.phase = Tile::Phase::HIGH;
            tile.high = level;
            tile.rise_frame = now;
            tile.rise_from = before;
        }
        return;
    }
    tile.high = std::max(tile.high, level);
    // Tested before the fall: with a limit of 60, a rise at frame 10 may end at frame 70, but at
    // 71 it is dropped uncounted.
    if (now - tile.rise_frame > _longest) {
        tile.phase = Tile::Phase::LOW;
        return;
    }
    if (tile.high - level >= _threshold) {
        tile.starts.push_back(tile.rise_frame);
        tile.notes.push_back("at frame " + std::to_string(tile.rise_frame) + " (low " +
                             std::to_string(tile.rise_from) + ", peak " +
                             std::to_string(tile.high) + ")");
        tile.phase = Tile::Phase::LOW;
    }
}

std::string FlashCounter::describe() const {
    std::string text;
    for (std::size_t i = 0; i < _tiles.size(); ++i) {
        for (const std::string& note : _tiles[i].notes)
            text += "tile " + std::to_string(i) + " " + note + "\n";
    }
    return text;
}

int FlashCounter::most_within(std::size_t window) const {
    int most = 0;
    for (const Tile& tile : _tiles) {
        for (std::size_t i = 0; i < tile.starts.size(); ++i) {
            // The starts are in rising order, as lower_bound needs. The window is half open:
            // starts 5, 20 and 65 with a window of 60 give 2, since 65 is not below 5 + 60.
            const auto end = std::lower_bound(tile.starts.begin() + i, tile.starts.end(),
                                              tile.starts[i] + window);
            most = std::max(most, static_cast<int>(end - (tile.starts.begin() + i)));
        }
    }
    return most;
}
