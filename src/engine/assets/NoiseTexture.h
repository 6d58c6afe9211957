#pragma once

#include <cstdint>
#include <memory>

#include "engine/assets/ColorRamp.h"

class Texture;

// A seeded procedural noise image, coloured through a ramp. Seamless images tile: the
// left edge continues the right one and the top the bottom.
class NoiseTexture {
public:
    enum class Kind {
        CELLULAR,        // distance to the nearest feature point (Worley F1)
        SIMPLEX_SMOOTH,  // simplex noise
    };

    Kind kind = Kind::SIMPLEX_SMOOTH;
    std::uint32_t seed = 0;
    // Cells or waves per pixel at the first octave.
    float frequency = 0.01f;
    int octaves = 1;
    float lacunarity = 2.0f;
    float gain = 0.5f;
    int width = 256;
    int height = 256;
    bool seamless = true;
    ColorRamp ramp;

    // The noise at a pixel, in [0, 1] before the ramp.
    float value_at(int x, int y) const;
    std::shared_ptr<Texture> generate() const;
};
