#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/TweenManager.h"
#include "game/FlashLimiter.h"

class CPUParticles3D;
class Material;
class MeshInstance3D;
class ModelScene;
class Node3D;
class Texture;
struct Skin;

// The ball's look: the base material, the worn skin, the trail, the death burst, the
// shield bubble, the invulnerability glow with its sparks, and the squashes. Every part
// is a child of the ball, built once and then only changed; the skin model alone is
// replaced, at every apply_skin.
class BallVisuals {
public:
    static constexpr glm::vec3 FANTOM_GLOW_COLOR{1.0f, 0.72f, 0.12f};
    static constexpr glm::vec3 BOOST_GLOW_COLOR{1.0f, 0.2f, 0.16f};
    static constexpr glm::vec3 DEATH_SQUASH_SCALE{1.35f, 0.45f, 1.35f};
    // Skin models are fitted to the ball's diameter.
    static constexpr float SKIN_MODEL_SIZE = 1.0f;
    // The glow's blink in its last second; each lighting is a flash, so the gate of
    // flashes may hold it back.
    static constexpr double GLOW_BLINK_HZ = 2.5;

    // Which glow shows and the time left that drives it; time 0 is no glow.
    struct Glow {
        glm::vec3 color{0.0f};
        double time = 0.0;
    };
    static Glow choose_glow(double fantom_left, double boost_left, double invuln_left);
    static double glow_pulse(double t);
    // 1, or in the glow's last second a blink between 1 (lit) and 0.3 of its strength.
    static double glow_blink(double time_left, bool lit);
    // The landing squash's extreme for a strength in [0.4, 1].
    static glm::vec3 landing_squash_scale(double strength);

    // Builds every part under `ball`; `base_mesh` is the ball's own sphere.
    BallVisuals(Node3D& ball, MeshInstance3D& base_mesh);
    ~BallVisuals();
    BallVisuals(const BallVisuals&) = delete;
    BallVisuals& operator=(const BallVisuals&) = delete;

    void apply_skin(const Skin& skin);
    // The game's gate of flashes, which the glow's blink asks and whose reduced motion
    // holds the glow steady. Until it is given, the ball keeps a gate of its own on the
    // glow's clock.
    void set_flash_limiter(FlashLimiter& flashes);
    // From the fantom and boost times and the invulnerability time, at clock `t`.
    void refresh_glow(double fantom_left, double boost_left, double invuln_left, double t);
    // Hides the glow at zero strength and stops the sparks.
    void clear_glow();
    void set_shield_visible(bool visible);
    void set_trail_emitting(bool emitting);
    void play_landing_squash(double strength);
    void play_death_fx();
    // Stops a squash and sets the visual node's scale back to 1.
    void reset_scale();

    // The skin model when one is worn, else the base mesh: the squashes act on it.
    Node3D& visual_node() const;

    // --- Read by tests.
    const Material& ball_material() const { return *_ball_mat; }
    const Material& trail_material() const { return *_trail_mat; }
    const Material& glow_material() const { return *_invuln_glow_mat; }
    const Material& spark_material() const { return *_invuln_particle_mat; }
    Node3D* skin_model() const { return _skin_model; }
    const MeshInstance3D& base_mesh() const { return _base_mesh; }
    const MeshInstance3D& shield_visual() const { return *_shield_visual; }
    const MeshInstance3D& glow() const { return *_invuln_glow; }
    const CPUParticles3D& trail() const { return *_trail; }
    const CPUParticles3D& burst() const { return *_burst; }
    const CPUParticles3D& sparks() const { return *_invuln_particles; }

    // Empties the class-wide tables (the noise texture, the loaded skin models); called
    // when the main scene ends.
    static void clear_class_caches();

private:
    void _build_base_material();
    void _build_trail();
    void _build_burst();
    void _build_shield_visual();
    void _build_invuln_particles();
    void _build_invuln_glow();
    void _drop_skin_model();
    // The skin's model, loaded once per path; null when missing or broken.
    static std::shared_ptr<ModelScene> _skin_scene(const std::string& path);
    void _squash(const glm::vec3& extreme, double in_time, double out_time);

    static std::shared_ptr<Texture> _noise_texture;
    static std::unordered_map<std::string, std::shared_ptr<ModelScene>> _skin_scenes;

    Node3D& _ball;
    MeshInstance3D& _base_mesh;
    std::shared_ptr<Material> _ball_mat;
    std::shared_ptr<Material> _trail_mat;
    std::shared_ptr<Material> _invuln_glow_mat;
    std::shared_ptr<Material> _invuln_particle_mat;
    Node3D* _skin_model = nullptr;
    MeshInstance3D* _shield_visual = nullptr;
    MeshInstance3D* _invuln_glow = nullptr;
    CPUParticles3D* _trail = nullptr;
    CPUParticles3D* _burst = nullptr;
    CPUParticles3D* _invuln_particles = nullptr;
    TweenHandle _squash_tween;
    bool _own_reduced_motion = false;
    double _glow_clock = 0.0;
    FlashLimiter _own_flashes{_own_reduced_motion, [this] { return _glow_clock; }};
    FlashLimiter* _flashes = &_own_flashes;
    std::optional<FlashLimiter::Blink> _blink{std::in_place, _own_flashes, GLOW_BLINK_HZ};
};
