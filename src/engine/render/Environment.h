#pragma once

#include <glm/glm.hpp>

#include "engine/core/Resource.h"

// How the world around the lit objects looks: what fills the background and the light
// that reaches every surface from all sides. Colours are display (sRGB) colours.
class Environment : public Resource {
public:
    glm::vec3 background_color{0.3f, 0.3f, 0.3f};
    glm::vec3 ambient_light_color{0.3f, 0.3f, 0.3f};
    float ambient_light_energy = 1.0f;
};
