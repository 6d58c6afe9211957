#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGBA8 image, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool save_png(const std::string& path) const;
};
