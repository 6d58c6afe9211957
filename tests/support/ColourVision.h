#pragma once

#include <glm/glm.hpp>

#include "engine/render/Image.h"

// What a player with a colour-vision deficiency sees of an image, after Machado,
// Oliveira and Fernandes (2009) at severity 1.0, and the CIEDE2000 difference of two
// colours.
namespace colour_vision {

enum class Deficiency { NONE, PROTANOPIA, DEUTERANOPIA, TRITANOPIA };

// The matrix acts on linear RGB; the result is clamped and encoded back to sRGB.
Image simulate(const Image& image, Deficiency deficiency);
glm::vec3 simulate(const glm::vec3& srgb, Deficiency deficiency);

// CIELAB (D65) of a display colour with channels from 0 to 1.
glm::vec3 lab(const glm::vec3& srgb);
double ciede2000(const glm::vec3& lab1, const glm::vec3& lab2);

}  // namespace colour_vision
