/*
 * On each tick the camera first eases its yaw and pitch toward the track's, then its position
 * toward the offset turned by that heading, then looks at a point ahead of the target; view width
 * and shake come last. snap_to_target() sets the same state at once and clears the shake. Without
 * a target both do nothing.
 */
#include "game/CameraController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody3D.h"
#include "game/TrackGenerator.h"

namespace {
constexpr float SHAKE_FLOOR = 0.005f;
constexpr float SHAKE_SPREAD = 0.7f;
constexpr float SHAKE_DECAY = 5.0f;
constexpr float FOV_PER_SPEED = 0.5f;
// Per tick, not scaled by the tick length.
constexpr float FOV_APPROACH = 0.08f;

// Into [-pi, pi), so a turn across the seam of the circle goes the short way.
float wrap_angle(float angle) {
    const float two_pi = glm::two_pi<float>();
    // fmod keeps the sign of its input, hence the correction below. From yaw 3.0 to -3.0 the
    // difference of -6.0 becomes about 0.28, a small turn onward and not nearly a full one back.
    float wrapped = std::fmod(angle + glm::pi<float>(), two_pi);
    if (wrapped < 0.0f) wrapped += two_pi;
    return wrapped - glm::pi<float>();
}
}  // namespace

CameraController::CameraController(std::string name) : Camera3D(std::move(name)) {
    fov_degrees = base_fov;
}

void CameraController::_ready() {
    snap_to_target();
}

void CameraController::set_target(Node3D& target) {
    _target = &target;
    // Forgets the earlier body, or its speed would go on widening the view.
    _target_body = nullptr;
}

void CameraController::set_target(RigidBody3D& target) {
    _target = &target;
    _target_body = &target;
}

void CameraController::add_shake(float amount) {
    _shake = std::max(_shake, amount);
}

glm::mat3 CameraController::_heading() const {
    return basis::from_euler(_pitch, _yaw, 0.0f);
}

glm::vec3 CameraController::_desired_position() const {
    return _target->global_position() + _heading() * follow_offset;
}

glm::vec3 CameraController::_look_target() const {
    return _target->global_position() + _heading() * glm::vec3(0.0f, 1.0f, -look_ahead);
}

void CameraController::snap_to_target() {
    if (!_target) return;
    _yaw = track ? static_cast<float>(track->current_yaw) : 0.0f;
    _pitch = track ? static_cast<float>(track->current_pitch) * PITCH_FOLLOW : 0.0f;
    set_global_position(_desired_position());
    look_at(_look_target());
    fov_degrees = base_fov;
    _shake = 0.0f;
    h_offset = 0.0f;
    v_offset = 0.0f;
    reset_physics_interpolation();
}

void CameraController::_physics_process(double delta) {
    if (!_target) return;
    const float dt = static_cast<float>(delta);
    if (track && dt > 0.0f) {
        // An exponential share, so the easing takes the same time at any tick length: at 60 ticks
        // a second and speed 4, about 6.4% of the gap per tick.
        const float closing = 1.0f - std::exp(-heading_speed * dt);
        _yaw += wrap_angle(static_cast<float>(track->current_yaw) - _yaw) * closing;
        _pitch += (static_cast<float>(track->current_pitch) * PITCH_FOLLOW - _pitch) * closing;
    }
    const float follow = 1.0f - std::exp(-smooth_speed * dt);
    const glm::vec3 position = global_position();
    set_global_position(position + (_desired_position() - position) * follow);
    look_at(_look_target());

    const bool still = reduced_motion && *reduced_motion;
    if (_target_body) {
        // Stillness sets the speed to 0 and not the view itself, so the view narrows back
        // gradually. At speed 20 it heads for 73 + 10 = 83 degrees.
        const float speed = still ? 0.0f : glm::length(_target_body->linear_velocity());
        fov_degrees += (base_fov + FOV_PER_SPEED * speed - fov_degrees) * FOV_APPROACH;
    }

    if (_shake > SHAKE_FLOOR && !still) {
        // The offsets of a tick use the amplitude before its decay.
        h_offset = static_cast<float>(_random.randf() - 0.5) * _shake * SHAKE_SPREAD;
        v_offset = static_cast<float>(_random.randf() - 0.5) * _shake * SHAKE_SPREAD;
        _shake *= std::exp(-SHAKE_DECAY * dt);
    } else {
        h_offset = 0.0f;
        v_offset = 0.0f;
        // Also drops a shake cut short by reduced motion, so it can't resume when the setting is
        // turned off.
        _shake = 0.0f;
    }
}

glm::vec2 CameraController::screen_position(const glm::vec3& world) const {
    const glm::vec2 view = tree() ? tree()->input().view_size() : glm::vec2(0.0f);
    return unproject_position(world, view);
}
