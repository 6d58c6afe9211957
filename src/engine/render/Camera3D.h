#pragma once

#include <glm/glm.hpp>

#include "engine/core/Node3D.h"

// A perspective camera looking down its -Z axis. The view offsets shift the point of
// view along the camera's right and up axes without moving the node (camera shake).
class Camera3D : public Node3D {
public:
    explicit Camera3D(std::string name = "Camera3D") : Node3D(std::move(name)) {}

    float fov_degrees = 70.0f;  // vertical
    float near = 0.05f;
    float far = 4000.0f;
    float h_offset = 0.0f;
    float v_offset = 0.0f;
    bool current = true;

    // Orients the camera so -Z looks at `target`, with +Y as near `up` as it can be.
    void look_at(const glm::vec3& target, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

    glm::mat4 projection(float aspect) const;
    // The view from a given global transform (the renderer passes the interpolated one).
    glm::mat4 view(const Transform3D& global) const;
    // A world point in pixels of a view of the given size (origin top left).
    glm::vec2 unproject_position(const glm::vec3& world, const glm::vec2& view_size) const;
    bool is_position_behind(const glm::vec3& world) const;
};
