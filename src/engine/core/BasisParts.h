#pragma once

#include <glm/glm.hpp>

// Rotation and scale of a basis taken apart and put back together, for code that sets
// one without losing the other (fitting a model, printing a node).
namespace basis {

// The length of each axis.
glm::vec3 get_scale(const glm::mat3& basis);
// The same rotation with a new scale on each axis.
glm::mat3 with_scale(const glm::mat3& basis, const glm::vec3& scale);
// Euler angles (pitch, yaw, roll) of the rotation, for R = R_y(yaw) R_x(pitch) R_z(roll).
glm::vec3 get_euler(const glm::mat3& basis);

}  // namespace basis
