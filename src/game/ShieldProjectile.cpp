/*
 * Carries the projectile from throw to removal. While it is alive, each physics tick ages, moves
 * and fades it, and arming opens its collision mask so that it can meet an obstacle. A hit or the
 * end of LIFETIME calls _destroy, after which the ticks only wait for the shrinking tween before
 * the node is freed. Place the projectile before calling setup, which records its position at that
 * moment.
 */
#include "game/ShieldProjectile.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "game/Obstacle.h"
#include "game/TrackGenerator.h"
#include "services/Services.h"
#include "services/SignalBus.h"

namespace {

constexpr std::uint32_t EVERY_LAYER = 0xFFFFFFFFu;
constexpr float PULSE_AMOUNT = 0.12f;
constexpr float PULSE_RATE = 25.0f;
const glm::vec4 GLOW_COLOR{0.3f, 0.7f, 1.0f, 0.8f};

// Searches depth first and takes the first camera marked current. When there is none, _fade
// measures from the throw position instead.
Camera3D* find_current_camera(Node& node) {
    if (auto* camera = dynamic_cast<Camera3D*>(&node); camera && camera->current) return camera;
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        if (Camera3D* found = find_current_camera(*node.child(i))) return found;
    }
    return nullptr;
}

}  // namespace

ShieldProjectile::ShieldProjectile() : Area3D("ShieldProjectile") {
    // Nothing detects the projectile, and it detects nothing until it is armed.
    set_collision_layer(0);
    set_collision_mask(0);

    // Each projectile has its own material, because fading and dying change its alpha and glow.
    _mat = std::make_shared<Material>();
    _mat->unshaded = true;
    _mat->blend = Material::Blend::ALPHA;
    _mat->albedo_color = GLOW_COLOR;
    _mat->emission_enabled = true;
    _mat->emission_color = glm::vec3(GLOW_COLOR);
    _mat->emission_energy = EMISSION_ENERGY;

    _mi = &create_child<MeshInstance3D>("Visual");
    _mi->mesh = primitives::sphere({.radius = 0.5f, .height = 1.0f});
    _mi->material_override = _mat;
    _mi->cast_shadow = false;

    _coll = add_shape(CollisionShape::sphere(TRIGGER_RADIUS));
    _entered = body_entered.connect([this](PhysicsBody& body) { _on_body_entered(body); });
}

ShieldProjectile::~ShieldProjectile() = default;

void ShieldProjectile::_enter_tree() {
    Area3D::_enter_tree();
    // Looked up once on entry; a camera that becomes current later is not noticed.
    _camera = find_current_camera(tree()->root());
    // The arming timer runs on through a pause.
    _arm_timer = tree()->create_timer(ARM_DELAY, true, [this] {
        _arm_timer = 0;
        arm();
    });
}

void ShieldProjectile::_exit_tree() {
    // The timer's callback captures this, so it must not stay pending once the node leaves the
    // tree.
    if (_arm_timer != 0) tree()->cancel_timer(_arm_timer);
    _arm_timer = 0;
    Area3D::_exit_tree();
}

void ShieldProjectile::setup(const glm::vec3& direction, TrackGenerator* track,
                             float lateral_offset) {
    const float length = glm::length(direction);
    // A zero direction gives no velocity instead of a division by zero. The velocity moves the
    // projectile only when there is no track.
    _velocity = length > 0.0f ? direction / length * SPEED : glm::vec3(0.0f);
    _track = track;
    _start_pos = global_position();
    _lateral_offset = lateral_offset;
}

void ShieldProjectile::hold_arming() {
    if (_arm_timer != 0) tree()->cancel_timer(_arm_timer);
    _arm_timer = 0;
}

void ShieldProjectile::arm() {
    // _armed is never cleared, so became_armed is emitted at most once.
    if (!_alive || _armed) return;
    _armed = true;
    set_collision_mask(EVERY_LAYER);
    became_armed.emit();
}

void ShieldProjectile::_physics_process(double delta) {
    if (!_alive) {
        // The tween still works on the visual and the material, so the node is freed only after it
        // ends.
        if (!_death_tween.is_running()) queue_free();
        return;
    }
    _life += delta;
    _fly(delta);
    _spin += delta;
    _fade();
    if (_life > LIFETIME) _destroy();
}

void ShieldProjectile::_fly(double delta) {
    const auto dt = static_cast<float>(delta);
    if (!_track) {
        set_global_position(global_position() + _velocity * dt);
        return;
    }
    // In the segment's own axes forward is -Z and x runs across the lanes, so the flight follows
    // turns and slopes.
    const Transform3D frame = _track->get_frame_at(global_position());
    glm::vec3 p = frame.xform_inv(global_position());
    p.z -= SPEED * dt;
    // At 60 ticks a second k is 12 / 60 = 0.2: a fifth of the gap closes per tick. The clamp stops
    // a long tick from overshooting.
    const float k = std::clamp(EASE_RATE * dt, 0.0f, 1.0f);
    p.x += (_lateral_offset - p.x) * k;
    p.y += (Y_OFFSET - p.y) * k;
    set_global_position(frame.xform(p));
}

void ShieldProjectile::_fade() {
    const float pulse = 1.0f + PULSE_AMOUNT * std::sin(PULSE_RATE * static_cast<float>(_spin));
    const glm::vec3 from = _camera ? _camera->global_position() : _start_pos;
    const float dist = glm::distance(from, global_position());
    if (dist <= FADE_START) {
        _mi->set_rotation_scale(glm::vec3(0.0f), glm::vec3(pulse));
        return;
    }
    // At distance 32 fade is 1 - 10 / 20 = 0.5, which gives an alpha of 0.4.
    const float fade = std::clamp(1.0f - (dist - FADE_START) / FADE_LENGTH, 0.0f, 1.0f);
    _mat->albedo_color.a = ALPHA * fade;
    _mat->emission_energy = EMISSION_ENERGY * fade;
    _mi->set_rotation_scale(glm::vec3(0.0f), glm::vec3(fade * pulse));
    // The trigger stops shrinking at distance 36, so it can still hit when the visual has faded
    // out.
    set_shape_scale(_coll, glm::vec3(std::max(fade, MIN_TRIGGER_SCALE)));
}

void ShieldProjectile::_on_body_entered(PhysicsBody& body) {
    if (!_armed || !_alive) return;
    Obstacle* obstacle = body.owner_as<Obstacle>();
    if (!obstacle) return;
    obstacle->deactivate();
    signal_bus().obstacle_smashed.emit();
    _destroy();
}

void ShieldProjectile::_destroy() {
    if (!_alive) return;
    _alive = false;
    set_collision_enabled(false);
    _velocity = glm::vec3(0.0f);
    // The length of a basis column is the current scale, pulse and fade included, so the shrinking
    // starts from the size on screen.
    const glm::vec3 scale(glm::length(_mi->basis()[0]));
    _death_tween = tree()->create_tween(*this);
    Material* mat = _mat.get();
    _death_tween->set_parallel()
        .tween_scale(*_mi, scale, glm::vec3(0.0f), DEATH_SECONDS)
        .tween_float([mat](float a) { mat->albedo_color.a = a; }, mat->albedo_color.a, 0.0f,
                     DEATH_SECONDS)
        .tween_float([mat](float e) { mat->emission_energy = e; }, mat->emission_energy, 0.0f,
                     DEATH_SECONDS);
}
