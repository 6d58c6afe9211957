/*
 * Holds an image's pixels in main memory with a size fixed at construction, next to two public
 * flags for how it is sampled.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Resource.h"

// An RGBA8 image, uploaded by the renderer on first use.
class Texture : public Resource {
public:
    // Nothing is checked here: RGBA8 needs width * height * 4 bytes, so 16 for a 2 by 2 image.
    Texture(int width, int height, std::vector<std::uint8_t> rgba)
        : _width(width), _height(height), _rgba(std::move(rgba)) {}

    int width() const { return _width; }
    int height() const { return _height; }
    const std::vector<std::uint8_t>& rgba() const { return _rgba; }

    bool repeat = true;
    bool mipmaps = true;

private:
    int _width;
    int _height;
    std::vector<std::uint8_t> _rgba;
};
