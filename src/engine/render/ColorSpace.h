#pragma once

#include <cmath>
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

}  // namespace color_space
