#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/SceneTree.h"
#include "engine/core/TweenManager.h"
#include "engine/physics/Area3D.h"

class Camera3D;
class Material;
class MeshInstance3D;
class TrackGenerator;

// The thrown shield: a glowing trigger sphere that flies along the track, eases toward
// the lane the ball was steering to, smashes the first obstacle it meets and frees
// itself. It fades with distance from the camera and ends on its own after LIFETIME.
class ShieldProjectile : public Area3D {
public:
    static constexpr float SPEED = 35.0f;
    static constexpr double LIFETIME = 3.5;
    static constexpr float FADE_START = 22.0f;
    static constexpr float FADE_LENGTH = 20.0f;
    static constexpr float Y_OFFSET = 0.5f;
    static constexpr double ARM_DELAY = 0.12;
    static constexpr float EASE_RATE = 12.0f;
    static constexpr float MIN_TRIGGER_SCALE = 0.3f;
    static constexpr float TRIGGER_RADIUS = 0.45f;
    static constexpr float ALPHA = 0.8f;
    static constexpr float EMISSION_ENERGY = 3.0f;
    static constexpr double DEATH_SECONDS = 0.2;

    ShieldProjectile();
    ~ShieldProjectile() override;

    void setup(const glm::vec3& direction, TrackGenerator* track, float lateral_offset = 0.0f);

    bool armed() const { return _armed; }
    bool alive() const { return _alive; }
    float lateral_offset() const { return _lateral_offset; }
    // Its own timer arms the shield ARM_DELAY after the throw; a replay stops that and
    // arms it on the tick the recording says.
    void hold_arming();
    void arm();
    Signal<> became_armed;
    const Material& material() const { return *_mat; }
    const MeshInstance3D& visual() const { return *_mi; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _physics_process(double delta) override;

private:
    void _fly(double delta);
    void _fade();
    void _on_body_entered(PhysicsBody& body);
    void _destroy();

    glm::vec3 _velocity{0.0f};
    double _life = 0.0;
    double _spin = 0.0;
    TrackGenerator* _track = nullptr;
    glm::vec3 _start_pos{0.0f};
    float _lateral_offset = 0.0f;
    bool _armed = false;
    bool _alive = true;
    Camera3D* _camera = nullptr;
    MeshInstance3D* _mi = nullptr;
    std::shared_ptr<Material> _mat;
    int _coll = -1;
    SceneTree::TimerId _arm_timer = 0;
    TweenHandle _death_tween;
    Signal<PhysicsBody&>::Connection _entered;
};
