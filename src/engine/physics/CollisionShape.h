#pragma once

#include <glm/glm.hpp>

#include "engine/core/Transform3D.h"

// One collision shape of a body, in the body's own (unscaled) coordinates.
struct CollisionShape {
    enum class Type { BOX, SPHERE, CYLINDER };

    Type type = Type::BOX;
    // BOX: full size along x, y, z. SPHERE: radius in x. CYLINDER: radius in x,
    // height in y, standing along the local Y axis.
    glm::vec3 size{1.0f};
    Transform3D local;

    static CollisionShape box(const glm::vec3& size, const Transform3D& local = {}) {
        return {Type::BOX, size, local};
    }
    static CollisionShape sphere(float radius, const Transform3D& local = {}) {
        return {Type::SPHERE, glm::vec3(radius), local};
    }
    static CollisionShape cylinder(float radius, float height, const Transform3D& local = {}) {
        return {Type::CYLINDER, glm::vec3(radius, height, radius), local};
    }
};
