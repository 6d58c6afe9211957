#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>

// Materials, lights and environments take display (sRGB) colours; shading is done
// in linear light.
namespace color_space {

inline float srgb_to_linear(float value) {
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

inline glm::vec3 srgb_to_linear(const glm::vec3& color) {
    return {srgb_to_linear(color.r), srgb_to_linear(color.g), srgb_to_linear(color.b)};
}

// A linear colour as one RGB9_E5 texel (three 9-bit mantissas under a shared 5-bit
// exponent, as GL decodes it): rounded to nearest, negative and NaN channels to 0,
// what lies beyond the largest value to it.
inline std::uint32_t pack_rgb9e5(const glm::vec3& color) {
    static constexpr float LARGEST = 65408.0f;  // 511/512 · 2^16
    constexpr int BIAS = 15;
    constexpr int MANTISSA_BITS = 9;
    const auto clamp = [](float value) { return value > 0.0f ? std::min(value, LARGEST) : 0.0f; };
    const glm::vec3 clamped{clamp(color.r), clamp(color.g), clamp(color.b)};
    const float largest = std::max({clamped.r, clamped.g, clamped.b});
    // floor(log2(largest)) + 1 from the float's own exponent: no log2 a texel.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &largest, sizeof bits);
    const int exponent = static_cast<int>((bits >> 23) & 0xffu) - 126;
    int shared = std::max(exponent, -BIAS) + BIAS;
    // 2^(BIAS + MANTISSA_BITS - shared), built as a float.
    const auto power_of_two = [](int power) {
        const std::uint32_t scale_bits = static_cast<std::uint32_t>(power + 127) << 23;
        float scale = 0.0f;
        std::memcpy(&scale, &scale_bits, sizeof scale);
        return scale;
    };
    float scale = power_of_two(BIAS + MANTISSA_BITS - shared);
    // Rounding the largest up to 512 takes the next exponent.
    if (largest * scale + 0.5f >= 512.0f) {
        ++shared;
        scale *= 0.5f;
    }
    const auto mantissa = [scale](float value) {
        return static_cast<std::uint32_t>(value * scale + 0.5f);
    };
    return mantissa(clamped.r) | mantissa(clamped.g) << MANTISSA_BITS |
           mantissa(clamped.b) << (2 * MANTISSA_BITS) |
           static_cast<std::uint32_t>(shared) << (3 * MANTISSA_BITS);
}

}  // namespace color_space
