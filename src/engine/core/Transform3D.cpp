/*
 * Builds rotation and scale matrices and blends whole transforms. Every matrix is written by
 * columns, each column being a local axis. The blend splits both bases into column lengths and a
 * pure rotation, interpolates these separately and joins them again.
 */
#include "engine/core/Transform3D.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace basis {

// The triples are columns: at a quarter turn c is 0 and s is 1, so Y goes to (0, 0, 1).
glm::mat3 rotation_x(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return glm::mat3({1, 0, 0}, {0, c, s}, {0, -s, c});
}

glm::mat3 rotation_y(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return glm::mat3({c, 0, -s}, {0, 1, 0}, {s, 0, c});
}

glm::mat3 rotation_z(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return glm::mat3({c, s, 0}, {-s, c, 0}, {0, 0, 1});
}

glm::mat3 from_euler(float pitch, float yaw, float roll) {
    return rotation_y(yaw) * rotation_x(pitch) * rotation_z(roll);
}

glm::mat3 scaled(const glm::mat3& b, const glm::vec3& scale) {
    return glm::mat3(b[0] * scale.x, b[1] * scale.y, b[2] * scale.z);
}

glm::mat3 looking_at(const glm::vec3& forward, const glm::vec3& up) {
    const glm::vec3 z = -glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    // With the default up and a forward of (0, -1, 0), the cross product vanishes; global Z stands
    // in and x becomes (-1, 0, 0).
    if (glm::dot(x, x) < 1e-10f) x = glm::cross(glm::vec3(0, 0, 1), z);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::mat3(x, y, z);
}

}  // namespace basis

Transform3D interpolate(const Transform3D& from, const Transform3D& to, float weight) {
    const glm::vec3 from_scale(glm::length(from.basis[0]), glm::length(from.basis[1]),
                               glm::length(from.basis[2]));
    const glm::vec3 to_scale(glm::length(to.basis[0]), glm::length(to.basis[1]),
                             glm::length(to.basis[2]));
    // An axis of no length would divide by zero below, so the result switches from one end to the
    // other at half weight.
    if (from_scale.x <= 0 || from_scale.y <= 0 || from_scale.z <= 0 || to_scale.x <= 0 ||
        to_scale.y <= 0 || to_scale.z <= 0) {
        return weight < 0.5f ? from : to;
    }
    // quat_cast expects unit axes, so a column of length 2 is first multiplied by 0.5.
    const glm::quat a = glm::quat_cast(basis::scaled(from.basis, 1.0f / from_scale));
    const glm::quat b = glm::quat_cast(basis::scaled(to.basis, 1.0f / to_scale));
    const glm::mat3 rotation = glm::mat3_cast(glm::slerp(a, b, weight));
    const glm::vec3 scale = glm::mix(from_scale, to_scale, weight);
    return {basis::scaled(rotation, scale), glm::mix(from.origin, to.origin, weight)};
}
