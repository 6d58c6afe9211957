#pragma once

#include <LinearMath/btTransform.h>

#include <glm/glm.hpp>

#include "engine/core/Transform3D.h"

// Conversions at the physics boundary; nothing outside src/engine/physics sees Bullet types.
namespace bullet_math {

inline btVector3 to_bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 to_glm(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

// Bullet wants a pure rotation: any scale in the basis is dropped.
inline btTransform to_bt(const Transform3D& t) {
    const glm::vec3 x = glm::normalize(t.basis[0]);
    const glm::vec3 y = glm::normalize(t.basis[1]);
    const glm::vec3 z = glm::normalize(t.basis[2]);
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    return btTransform(basis, to_bt(t.origin));
}

inline Transform3D to_glm(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    Transform3D result;
    for (int column = 0; column < 3; ++column) {
        result.basis[column] = to_glm(b.getColumn(column));
    }
    result.origin = to_glm(t.getOrigin());
    return result;
}

}  // namespace bullet_math
