#pragma once

#include <glm/glm.hpp>

// A rigid (or scaled) transform: basis columns are the local X, Y and Z axes.
struct Transform3D {
    glm::mat3 basis{1.0f};
    glm::vec3 origin{0.0f};

    Transform3D operator*(const Transform3D& local) const {
        return {basis * local.basis, basis * local.origin + origin};
    }
    glm::vec3 xform(const glm::vec3& point) const { return basis * point + origin; }
    glm::vec3 xform_inv(const glm::vec3& point) const {
        return glm::inverse(basis) * (point - origin);
    }
    Transform3D affine_inverse() const {
        const glm::mat3 inverse = glm::inverse(basis);
        return {inverse, -(inverse * origin)};
    }
    glm::mat4 to_mat4() const {
        glm::mat4 m(basis);
        m[3] = glm::vec4(origin, 1.0f);
        return m;
    }
    bool operator==(const Transform3D&) const = default;
};

namespace basis {

glm::mat3 rotation_x(float angle);
glm::mat3 rotation_y(float angle);
glm::mat3 rotation_z(float angle);
// R = R_y(yaw) * R_x(pitch) * R_z(roll): yaw applied last. Forward (-Z) then points
// to (-sin yaw cos pitch, sin pitch, -cos yaw cos pitch).
glm::mat3 from_euler(float pitch, float yaw, float roll = 0.0f);
glm::mat3 scaled(const glm::mat3& basis, const glm::vec3& scale);
// Orthonormal basis whose -Z looks along `forward`, with +Y as close to `up` as it can be.
glm::mat3 looking_at(const glm::vec3& forward, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

}  // namespace basis

// Interpolates position linearly and rotation spherically (scale by the basis lengths).
Transform3D interpolate(const Transform3D& from, const Transform3D& to, float weight);
