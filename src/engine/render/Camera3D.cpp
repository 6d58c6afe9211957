/*
 * Supplies the view and projection matrices of a perspective camera and uses them to place world
 * points on the screen.
 */
#include "engine/render/Camera3D.h"

#include <glm/gtc/matrix_transform.hpp>

void Camera3D::look_at(const glm::vec3& target, const glm::vec3& up) {
    Transform3D global = global_transform();
    const glm::vec3 forward = target - global.origin;
    // A target at the camera's own position gives no direction, so the orientation stays
    // unchanged.
    if (glm::dot(forward, forward) < 1e-12f) return;
    global.basis = basis::looking_at(forward, up);
    set_global_transform(global);
}

glm::mat4 Camera3D::projection(float aspect) const {
    return glm::perspective(glm::radians(fov_degrees), aspect, near, far);
}

glm::mat4 Camera3D::view(const Transform3D& global) const {
    Transform3D eye = global;
    eye.origin += eye.basis[0] * h_offset + eye.basis[1] * v_offset;
    return eye.affine_inverse().to_mat4();
}

glm::vec2 Camera3D::unproject_position(const glm::vec3& world, const glm::vec2& view_size) const {
    const float aspect = view_size.y > 0.0f ? view_size.x / view_size.y : 1.0f;
    const glm::vec4 clip = projection(aspect) * view(global_transform()) * glm::vec4(world, 1.0f);
    // Zero w cannot be divided by. Points behind the camera have negative w and still yield
    // coordinates, so ask is_position_behind separately.
    if (clip.w == 0.0f) return {0.0f, 0.0f};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Y flips because NDC points up: the centre of a 1280 by 720 view is (640, 360).
    return {(ndc.x * 0.5f + 0.5f) * view_size.x, (0.5f - ndc.y * 0.5f) * view_size.y};
}

bool Camera3D::is_position_behind(const glm::vec3& world) const {
    const Transform3D global = global_transform();
    return glm::dot(world - global.origin, -global.basis[2]) < 0.0f;
}
