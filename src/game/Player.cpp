/*
 * Drives the ball by forces: while it is not frozen, a tick counts down the effect timers, tracks
 * time in the air, carries the steering target over to the current track frame, then pushes
 * forward and sideways. Contacts arrive apart from the tick, through a signal, and end in a
 * smashed obstacle, a broken shield or a report of death. The effect timers are the shared state:
 * pickups and boosters set them, the tick runs them down, and the drive, the wobble and the
 * contact handler read them. All looks go to BallVisuals. A reset leaves the ball frozen, and
 * nothing here unfreezes it.
 */
#include "game/Player.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "game/BallVisuals.h"
#include "game/Coin.h"
#include "game/CollisionLayers.h"
#include "game/Obstacle.h"
#include "game/ShieldProjectile.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "services/SkinManager.h"

namespace {
constexpr int MAX_CONTACTS_REPORTED = 6;

// Stops at exactly 0, so a test for more than 0 tells whether an effect still runs: 0.01 s left
// less a tick of 0.02 s gives 0, not -0.01.
double tick_down(double time_left, double delta) {
    return std::max(0.0, time_left - delta);
}
}  // namespace

Player::Player() : RigidBody3D("Player") {
    // The ball's scene: its collision sphere and its base mesh.
    add_shape(CollisionShape::sphere(BALL_RADIUS));
    auto& mesh = create_child<MeshInstance3D>("Mesh");
    mesh.mesh = primitives::sphere({BALL_RADIUS, BALL_RADIUS * 2.0f, 32, 16});
    _apply_body_settings();
    _visuals = std::make_unique<BallVisuals>(*this, mesh);
}

// Defined here, where BallVisuals is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
Player::~Player() = default;

void Player::_apply_body_settings() {
    set_mass(1.0f);
    set_friction(1.0f);
    set_bounce(0.1f);
    set_damping(0.0f, 0.2f);
    set_ccd_enabled(true);
    set_contact_monitor(true, MAX_CONTACTS_REPORTED);
    // The ball rolls but never spins about the vertical, whatever it hits.
    set_angular_factor({1.0f, 0.0f, 1.0f});
    set_collision_layer(collision_layers::BALL);
    set_collision_mask(collision_layers::BALL_MASK);
}

void Player::_ready() {
    refresh_skin();
    _contact_connection =
        body_entered.connect([this](PhysicsBody& body) { _on_body_entered(body); });
    _skin_connection = signal_bus().skin_changed.connect([this] { refresh_skin(); });
}

void Player::refresh_skin() {
    _visuals->apply_skin(skin_manager().get_active_skin());
}

void Player::play_death_fx() {
    _visuals->play_death_fx();
}

Node3D& Player::_visual_node() const {
    return _visuals->visual_node();
}

// The clock in _time is not reset, and neither are the tunables, so a raised speed cap outlives
// the reset unless the caller sets it back.
void Player::reset_state(const glm::vec3& spawn) {
    set_frozen(true);
    set_linear_velocity(glm::vec3(0.0f));
    set_angular_velocity(glm::vec3(0.0f));
    set_global_position(spawn);
    target_offset = 0.0;
    _target_after_tick = 0.0;
    // Makes the next tick adopt its frame as it is. Otherwise the change from the last run's frame
    // would shift the fresh target of 0.
    _frame_synced = false;
    _air_time = 0.0;
    _visuals->reset_scale();
    clear_powerups();
    reset_physics_interpolation();
}

void Player::_physics_process(double delta) {
    if (frozen()) {
        _visuals->set_trail_emitting(false);
        return;
    }
    _visuals->set_trail_emitting(true);
    _update_powerups(delta);
    // Stands still while the ball is frozen, since the early return skips it.
    _time += delta;
    _update_air_time(delta);

    const TrackFrame frame = track ? track->current_frame : TrackFrame{};
    _resync_frame(frame);
    _apply_drive(-frame.basis[2]);
    _apply_lateral(frame);
    _target_after_tick = target_offset;

    glm::vec3 spin = angular_velocity();
    spin.y = 0.0f;
    set_angular_velocity(spin);
}

void Player::_update_air_time(double delta) {
    // Any body counts as ground: floor, joint or obstacle. A trigger (a coin, an item,
    // a thrown shield) is passed through in mid-air.
    const auto contacts = bodies_in_contact();
    const bool grounded = std::any_of(contacts.begin(), contacts.end(), [](const PhysicsBody* b) {
        return b->kind() != PhysicsBody::Kind::TRIGGER;
    });
    if (!grounded) {
        _air_time += delta;
        return;
    }
    if (_air_time > LANDING_AIR_TIME) {
        // Strength grows with the time in the air: 0.2 s gives 0.3, raised to 0.4; 0.5 s gives
        // 0.75; from about 0.67 s on it stays at 1. Hops of up to LANDING_AIR_TIME end without
        // squash or sound.
        _landing_squash(std::clamp(1.5 * _air_time, 0.4, 1.0));
        audio_manager().play_sfx("land");
    }
    _air_time = 0.0;
}

void Player::_landing_squash(double strength) {
    _visuals->play_landing_squash(strength);
    landed.emit(strength);
}

void Player::_resync_frame(const TrackFrame& frame) {
    if (!_frame_synced) {
        _last_frame = frame;
        _frame_synced = true;
        return;
    }
    if (frame == _last_frame) return;
    // Keep the gap between the target and the measured offset, so the spring's pull
    // does not jump when the nearest segment changes.
    const glm::vec3 position = global_position();
    const double old_offset = glm::dot(position - _last_frame.origin, _last_frame.basis[0]);
    const double new_offset = glm::dot(position - frame.origin, frame.basis[0]);
    // With a target of 1.0 and an offset that reads 0.8 in the old frame and 0.3 in the new one,
    // the target becomes 0.5 and the gap stays 0.2. Only the clamp at the steering limit can
    // change the gap.
    target_offset = std::clamp(target_offset + new_offset - old_offset, -Global::MAX_STEER_OFFSET,
                               Global::MAX_STEER_OFFSET);
    _last_frame = frame;
}

void Player::_apply_drive(const glm::vec3& forward) {
    double cap = max_forward_speed;
    double force = forward_force;
    // Fantom wins over boost and the two never multiply. With the default tunables fantom gives a
    // cap of 25.2 and a force of 78, boost a cap of 19.2 and a force of 60.
    if (fantom_time_left > 0.0) {
        cap *= FANTOM_SPEED_FACTOR;
        force *= FANTOM_FORCE_FACTOR;
    } else if (boost_time_left > 0.0) {
        cap *= BOOST_FACTOR;
        force *= BOOST_FORCE_FACTOR;
    }
    const double forward_speed = glm::dot(linear_velocity(), forward);
    // The push fades linearly as the ball nears its cap: at a cap of 12 and a force of 30, a speed
    // of 6 gets 15 and a speed of 12 gets none. Rolling backward counts as 0, so it gets the full
    // force and no more. A cap of 0 or less means no push and avoids the division.
    const double ratio = cap > 0.0 ? std::clamp(forward_speed / cap, 0.0, 1.0) : 1.0;
    apply_central_force(forward * static_cast<float>(force * (1.0 - ratio)));
    // Above the cap the ball is braked in proportion, not cut to the cap, so a launch or an ended
    // boost bleeds off smoothly: 2 over gives a force of 8 backward.
    const double over = forward_speed - cap;
    if (over > 0.0) apply_central_force(-forward * static_cast<float>(over * OVERSPEED_BRAKE));
}

void Player::_apply_lateral(const TrackFrame& frame) {
    double wobble = 0.0;
    if (quake_time_left > 0.0) {
        // The weights 0.6 and 0.4 keep the sum of the sines within 1, so the wobble stays within
        // QUAKE_WOBBLE and fades with the time left: at most 0.45 with 2 of the 4 seconds to go.
        // It moves only the goal, so target_offset is untouched when the quake ends.
        wobble = (0.6 * std::sin(21.0 * _time) + 0.4 * std::sin(13.3 * _time)) * QUAKE_WOBBLE *
                 (quake_time_left / QUAKE_DURATION);
    }
    const double goal =
        std::clamp(target_offset + wobble, -Global::MAX_STEER_OFFSET, Global::MAX_STEER_OFFSET);
    const glm::vec3 right = frame.basis[0];
    const double offset = glm::dot(global_position() - frame.origin, right);
    const double side_speed = glm::dot(linear_velocity(), right);
    // A damped spring, scaled by mass so that the tunables act as accelerations: at rest and 1
    // unit from the goal, the default spring pulls with 40.
    const double pull = ((goal - offset) * lane_spring - side_speed * lane_damping) * mass();
    apply_central_force(right * static_cast<float>(pull));
}

// --- Effects.

void Player::apply_powerup(PowerUpType type) {
    switch (type) {
        case PowerUpType::SHIELD:
            set_shield(true);
            break;
        case PowerUpType::MAGNET:
            // A timer is set afresh, not added to: a second magnet with 3 s left gives 8 s, not
            // 11.
            magnet_time_left = MAGNET_DURATION;
            break;
        case PowerUpType::BOOST:
            boost_time_left = BOOST_DURATION;
            break;
        case PowerUpType::BLIND:
            blind_time_left = BLIND_DURATION;
            break;
        case PowerUpType::INVERT:
            invert_time_left = INVERT_DURATION;
            break;
        case PowerUpType::QUAKE:
            quake_time_left = QUAKE_DURATION;
            break;
    }
}

void Player::set_shield(bool active) {
    shield_active = active;
    _visuals->set_shield_visible(active);
}

void Player::hit_booster() {
    fantom_time_left = std::max(fantom_time_left, FANTOM_DURATION);
    glm::vec3 velocity = linear_velocity();
    // Drops the present rise or fall, so the launch has the same upward speed however the ball met
    // the pad.
    velocity.y = 0.0f;
    velocity += glm::vec3(0.0f, static_cast<float>(BOOST_LAUNCH_UP), 0.0f) +
                _forward() * static_cast<float>(BOOST_LAUNCH_FWD);
    set_linear_velocity(velocity);
    // Brings the target halfway back to the centre line, say from 1.2 to 0.6, before the ball
    // flies.
    target_offset += (0.0 - target_offset) * 0.5;
    audio_manager().play_sfx("boost_pad");
    boosted.emit();
}

bool Player::throw_shield() {
    if (!shield_active || !parent()) return false;
    set_shield(false);
    // The ball's parent holds it, so that it flies free of the ball.
    auto& projectile = parent()->add_child(std::make_unique<ShieldProjectile>());
    projectile.set_global_position(global_position() + glm::vec3(0.0f, SHIELD_THROW_HEIGHT, 0.0f));
    projectile.reset_physics_interpolation();
    projectile.setup(_forward(), track, static_cast<float>(target_offset));
    audio_manager().play_sfx("whoosh");
    shield_thrown.emit(projectile);
    return true;
}

glm::vec3 Player::_forward() const {
    const glm::mat3 basis = track ? track->current_frame.basis : global_transform().basis;
    return -glm::normalize(basis[2]);
}

void Player::clear_powerups() {
    set_shield(false);
    magnet_time_left = 0.0;
    boost_time_left = 0.0;
    fantom_time_left = 0.0;
    blind_time_left = 0.0;
    invert_time_left = 0.0;
    quake_time_left = 0.0;
    _invuln_time = 0.0;
    _visuals->clear_glow();
}

void Player::set_flash_limiter(FlashLimiter& flashes) {
    _visuals->set_flash_limiter(flashes);
}

void Player::_update_powerups(double delta) {
    boost_time_left = tick_down(boost_time_left, delta);
    fantom_time_left = tick_down(fantom_time_left, delta);
    // The clock still holds the previous tick's time.
    _visuals->refresh_glow(fantom_time_left, boost_time_left, _invuln_time, _time);
    _invuln_time = tick_down(_invuln_time, delta);
    if (magnet_time_left > 0.0) {
        magnet_time_left = tick_down(magnet_time_left, delta);
        // The pull also runs on the tick on which the magnet runs out.
        _pull_coins(delta);
    }
    blind_time_left = tick_down(blind_time_left, delta);
    invert_time_left = tick_down(invert_time_left, delta);
    quake_time_left = tick_down(quake_time_left, delta);
}

void Player::_on_body_entered(PhysicsBody& body) {
    Obstacle* obstacle = body.owner_as<Obstacle>();
    if (!obstacle) return;
    // Tested before the shield, so an obstacle met under these effects does not use the shield up.
    if (fantom_time_left > 0.0 || boost_time_left > 0.0 || _invuln_time > 0.0) {
        _smash(*obstacle);
        return;
    }
    if (shield_active) {
        set_shield(false);
        // Lets the ball break through further obstacles for a moment; without it, a second one
        // touched right after the shield broke would be fatal.
        _invuln_time = INVULN_AFTER_BREAK;
        _smash(*obstacle);
        signal_bus().shield_broken.emit();
        return;
    }
    signal_bus().player_died.emit();
}

void Player::_smash(Obstacle& obstacle) {
    // Hidden at once; its collision goes after the step that reported it.
    obstacle.deactivate();
    signal_bus().obstacle_smashed.emit();
}

void Player::_pull_coins(double delta) {
    // Coins live only on the track's segments.
    if (!track) return;
    const glm::vec3 ball = global_position();
    const double step = MAGNET_PULL_SPEED * delta;
    for (Coin* coin : track->coins()) {
        if (!coin->visible()) continue;
        const glm::vec3 from = coin->global_position();
        const glm::vec3 d = ball - from;
        const double dist = glm::length(d);
        // The dead zone also keeps the division below away from a distance of 0.
        if (dist >= MAGNET_RADIUS || dist <= MAGNET_DEAD_ZONE) continue;
        // Straight at the ball, never past its centre.
        coin->set_global_position(from + d * static_cast<float>(std::min(step, dist) / dist));
    }
}
