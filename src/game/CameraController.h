#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "engine/core/Random.h"
#include "engine/render/Camera3D.h"
#include "services/RandomStreams.h"

class RigidBody3D;
class TrackGenerator;

// The chase camera: it follows its target from behind and above, turned to the
// track's heading rather than to the ball's motion, widens its view with speed and
// shakes on impacts. Everything happens on the fixed tick.
class CameraController : public Camera3D {
public:
    // The share of the track's pitch that the camera takes.
    static constexpr float PITCH_FOLLOW = 0.7f;

    explicit CameraController(std::string name = "CameraController");

    // What the camera follows; the main scene points it at the ball. A body's speed
    // also widens the view.
    void set_target(Node3D& target);
    void set_target(RigidBody3D& target);
    // In the heading frame: up and behind (its +Z points backward).
    glm::vec3 follow_offset{0.0f, 5.0f, 7.5f};
    float look_ahead = 9.0f;
    float smooth_speed = 7.0f;
    float heading_speed = 4.0f;
    float base_fov = 73.0f;

    // Not owned; set when the main scene starts.
    TrackGenerator* track = nullptr;
    // The player's setting, read on every tick: while it is true the view neither
    // shakes nor widens. Null: it never holds.
    const bool* reduced_motion = nullptr;

    // A new shake never weakens a stronger one under way.
    void add_shake(float amount);
    // Puts the camera where the smoothing would end, at once.
    void snap_to_target();
    // Where the camera shows a world point, in pixels of the visible view.
    glm::vec2 screen_position(const glm::vec3& world) const;

    Node3D* target() const { return _target; }
    float shake() const { return _shake; }
    float yaw() const { return _yaw; }
    float pitch() const { return _pitch; }
    // Makes the shake's draws repeatable.
    void seed_shake(std::uint64_t seed) { _random.seed(seed); }

protected:
    void _ready() override;
    void _physics_process(double delta) override;

private:
    glm::mat3 _heading() const;
    glm::vec3 _desired_position() const;
    glm::vec3 _look_target() const;

    Node3D* _target = nullptr;
    RigidBody3D* _target_body = nullptr;
    float _shake = 0.0f;
    float _yaw = 0.0f;
    float _pitch = 0.0f;
    Random _random{Random::clock_seed(random_stream::CAMERA_SHAKE)};
};
