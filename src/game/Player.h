#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Signal.h"
#include "engine/physics/RigidBody3D.h"
#include "game/TrackGenerator.h"
#include "services/PowerUpType.h"

class BallVisuals;
class FlashLimiter;
class Obstacle;
class ShieldProjectile;

// The ball: a rigid sphere that pushes itself along the current track frame toward its
// speed cap and springs sideways toward its steering target. Nothing sets its position
// during a run.
class Player : public RigidBody3D {
public:
    static constexpr float BALL_RADIUS = 0.5f;
    static constexpr double OVERSPEED_BRAKE = 4.0;
    static constexpr double LANDING_AIR_TIME = 0.18;

    // --- Effect constants.
    static constexpr double MAGNET_DURATION = 8.0;
    static constexpr double BOOST_DURATION = 2.5;
    static constexpr double BOOST_FACTOR = 1.6;
    static constexpr double BOOST_FORCE_FACTOR = 2.0;
    static constexpr double BOOST_LAUNCH_UP = 9.5;
    static constexpr double BOOST_LAUNCH_FWD = 9.0;
    static constexpr double FANTOM_DURATION = 1.6;
    static constexpr double FANTOM_SPEED_FACTOR = 2.1;
    static constexpr double FANTOM_FORCE_FACTOR = 2.6;
    static constexpr double MAGNET_RADIUS = 6.0;
    static constexpr double MAGNET_PULL_SPEED = 16.0;
    // A coin this close to the ball's centre is left where it is.
    static constexpr double MAGNET_DEAD_ZONE = 0.001;
    static constexpr double INVULN_AFTER_BREAK = 0.4;
    static constexpr double BLIND_DURATION = 4.0;
    static constexpr double INVERT_DURATION = 5.0;
    static constexpr double QUAKE_DURATION = 4.0;
    static constexpr double QUAKE_WOBBLE = 0.9;
    static constexpr float SHIELD_THROW_HEIGHT = 0.15f;

    Player();
    ~Player() override;

    // --- Tunables.
    double forward_force = 30.0;
    double max_forward_speed = 12.0;
    double lane_spring = 40.0;
    double lane_damping = 10.0;

    TrackGenerator* track = nullptr;
    // Wanted offset from the centre line along the current frame's +X, within
    // +-MAX_STEER_OFFSET.
    double target_offset = 0.0;
    // The target as the ball left it after its last tick (its frame re-sync included),
    // 0 after a reset: what changed it since came from outside the ball.
    double target_after_tick() const { return _target_after_tick; }

    // Stops the ball at `spawn`, frozen, with every effect cleared.
    void reset_state(const glm::vec3& spawn);

    // --- Looks.
    // Dresses the ball in the active skin.
    void refresh_skin();
    void play_death_fx();
    // The skin model when one is worn, else the base mesh.
    Node3D& _visual_node() const;
    const BallVisuals& visuals() const { return *_visuals; }
    // The game's gate of flashes, for the glow's blink.
    void set_flash_limiter(FlashLimiter& flashes);

    // --- Effects.
    bool shield_active = false;
    double magnet_time_left = 0.0;
    double boost_time_left = 0.0;
    double fantom_time_left = 0.0;
    double blind_time_left = 0.0;
    double invert_time_left = 0.0;
    double quake_time_left = 0.0;
    double _invuln_time = 0.0;

    void apply_powerup(PowerUpType type);
    void set_shield(bool active);
    // A booster pad's launch: fantom for at least FANTOM_DURATION, thrown up and forward.
    void hit_booster();
    // Whether a shield was thrown.
    bool throw_shield();
    // A shield has just been thrown and set flying.
    Signal<ShieldProjectile&> shield_thrown;
    void clear_powerups();
    void _update_powerups(double delta);

    // --- State read by tests and the HUD.
    double air_time() const { return _air_time; }
    double sim_time() const { return _time; }
    void set_sim_time(double time) { _time = time; }
    bool frame_synced() const { return _frame_synced; }
    // Emitted on a landing with its squash strength in [0.4, 1].
    Signal<double> landed;
    // Emitted when a booster pad launches the ball.
    Signal<> boosted;

protected:
    void _ready() override;
    void _physics_process(double delta) override;

private:
    void _apply_body_settings();
    void _update_air_time(double delta);
    void _resync_frame(const TrackFrame& frame);
    void _apply_drive(const glm::vec3& forward);
    void _apply_lateral(const TrackFrame& frame);
    void _landing_squash(double strength);
    void _on_body_entered(PhysicsBody& body);
    void _smash(Obstacle& obstacle);
    void _pull_coins(double delta);
    // The track's forward, or the ball's own -Z without a track.
    glm::vec3 _forward() const;

    TrackFrame _last_frame;
    bool _frame_synced = false;
    double _target_after_tick = 0.0;
    double _air_time = 0.0;
    double _time = 0.0;
    std::unique_ptr<BallVisuals> _visuals;
    Signal<PhysicsBody&>::Connection _contact_connection;
    Signal<>::Connection _skin_connection;
};
