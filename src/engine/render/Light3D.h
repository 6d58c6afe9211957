#pragma once

#include <glm/glm.hpp>

#include "engine/core/Node3D.h"

// A directional light shining down its -Z axis.
class DirectionalLight3D : public Node3D {
public:
    explicit DirectionalLight3D(std::string name = "DirectionalLight3D")
        : Node3D(std::move(name)) {}

    glm::vec3 color{1.0f};
    float energy = 1.0f;
    bool shadow_enabled = false;
};
