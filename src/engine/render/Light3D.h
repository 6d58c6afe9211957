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
    // One orthographic shadow map covers the view out to this distance from the camera.
    float shadow_max_distance = 100.0f;
    // How far, in world units, a lit point is moved toward the light before it is
    // tested (against shadow acne).
    float shadow_bias = 0.04f;
    // Softness of the shadow's edge, in shadow-map texels.
    float shadow_blur = 1.0f;
};
