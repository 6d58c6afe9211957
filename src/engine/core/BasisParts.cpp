/*
 * Splits a basis into axis lengths and rotation, reading glm's columns as the axes. Both
 * with_scale and get_euler divide out the lengths that get_scale finds.
 */
#include "engine/core/BasisParts.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform3D.h"

namespace basis {

glm::vec3 get_scale(const glm::mat3& b) {
    return {glm::length(b[0]), glm::length(b[1]), glm::length(b[2])};
}

glm::mat3 with_scale(const glm::mat3& b, const glm::vec3& scale) {
    const glm::vec3 old = get_scale(b);
    glm::mat3 result;
    const glm::mat3 identity(1.0f);
    for (int axis = 0; axis < 3; ++axis) {
        // A collapsed axis has no direction left; the unit axis stands in.
        const glm::vec3 direction = old[axis] > 1e-12f ? b[axis] / old[axis] : identity[axis];
        result[axis] = direction * scale[axis];
    }
    return result;
}

glm::vec3 get_euler(const glm::mat3& b) {
    const glm::vec3 scale = get_scale(b);
    const glm::mat3 r = basis::scaled(b, glm::vec3(1.0f) / glm::max(scale, glm::vec3(1e-12f)));
    // Row 1, column 2 of R_y R_x R_z is -sin(pitch).
    const float sin_pitch = std::clamp(-r[2][1], -1.0f, 1.0f);
    const float pitch = std::asin(sin_pitch);
    // Looking straight up or down, yaw and roll turn about the same axis, so roll is set to 0 and
    // yaw takes the whole turn.
    if (std::abs(sin_pitch) > 0.99999f) {
        return {pitch, std::atan2(-r[0][2], r[0][0]), 0.0f};
    }
    return {pitch, std::atan2(r[2][0], r[2][2]), std::atan2(r[0][1], r[1][1])};
}

}  // namespace basis
