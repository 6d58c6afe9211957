/*
 * Builds and drives the effects around the ball and the node that stands for it. The constructor
 * adds the trail, burst, shield, sparks and glow as children of the ball, all switched off; later
 * calls switch them and recolour their materials. apply_skin() chooses between a loaded model and
 * the base mesh, and visual_node() gives the chosen node to the squashes. set_flash_limiter() must
 * come before refresh_glow(), clear_glow() and play_death_fx(), which use the limiter unchecked.
 * The noise texture and the skin scenes are shared by all instances until clear_class_caches().
 */
#include "game/BallVisuals.h"

#include <cmath>

#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/assets/NoiseTexture.h"
#include "engine/core/BasisParts.h"
#include "engine/core/SceneTree.h"
#include "engine/render/CPUParticles3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "game/Obstacle.h"
#include "services/SkinManager.h"

namespace {

constexpr glm::vec4 SPARK_COLOR{1.0f, 0.85f, 0.2f, 1.0f};
constexpr int NOISE_SIZE = 512;

std::shared_ptr<Material> unshaded(const glm::vec4& albedo) {
    auto material = std::make_shared<Material>();
    material->unshaded = true;
    material->albedo_color = albedo;
    return material;
}

void set_emission(Material& material, const glm::vec3& color, float energy) {
    material.emission_enabled = true;
    material.emission_color = color;
    material.emission_energy = energy;
}

}  // namespace

std::shared_ptr<Texture> BallVisuals::_noise_texture;
std::unordered_map<std::string, std::shared_ptr<ModelScene>> BallVisuals::_skin_scenes;

// --- The formulas.

BallVisuals::Glow BallVisuals::choose_glow(double fantom_left, double boost_left,
                                           double invuln_left) {
    // The order is the priority, not the longest time: (0, 2, 5) gives the boost's colour with 2
    // left. Invulnerability borrows the fantom's colour.
    if (fantom_left > 0.0) return {FANTOM_GLOW_COLOR, fantom_left};
    if (boost_left > 0.0) return {BOOST_GLOW_COLOR, boost_left};
    if (invuln_left > 0.0) return {FANTOM_GLOW_COLOR, invuln_left};
    return {};
}

double BallVisuals::glow_pulse(double t) {
    // Swings between 0.85 and 1.15, about 1.27 times a second for t in seconds.
    return 1.0 + 0.15 * std::sin(8.0 * t);
}

double BallVisuals::glow_blink(double time_left, bool lit) {
    if (time_left >= 1.0) return 1.0;
    // The dark phase dims to 0.3 instead of 0, so the effect stays visible to its end.
    return lit ? 1.0 : 0.3;
}

glm::vec3 BallVisuals::landing_squash_scale(double strength) {
    const auto s = static_cast<float>(strength);
    // Strength 1 gives (1.25, 0.65, 1.25), which nearly keeps the volume (1.02), and 0 gives no
    // squash. The height reaches zero near 2.86, so strength must stay well below that.
    return {1.0f + 0.25f * s, 1.0f - 0.35f * s, 1.0f + 0.25f * s};
}

// --- Building.

BallVisuals::BallVisuals(Node3D& ball, MeshInstance3D& base_mesh)
    : _ball(ball), _base_mesh(base_mesh) {
    _build_base_material();
    _build_trail();
    _build_burst();
    _build_shield_visual();
    _build_invuln_particles();
    _build_invuln_glow();
}

BallVisuals::~BallVisuals() = default;

void BallVisuals::clear_class_caches() {
    // A ball still alive keeps its texture through its own material; the next one built generates
    // the noise again.
    _noise_texture.reset();
    _skin_scenes.clear();
}

void BallVisuals::_build_base_material() {
    if (!_noise_texture) {
        NoiseTexture noise;
        noise.kind = NoiseTexture::Kind::CELLULAR;
        noise.seed = 7;
        noise.frequency = 0.05f;
        // About 26 cells around the ball.
        noise.width = NOISE_SIZE;
        noise.height = NOISE_SIZE;
        // The pattern must meet itself where the texture's edges join around the ball, or a seam
        // would show.
        noise.seamless = true;
        _noise_texture = noise.generate();
    }
    // Each ball has a material of its own, so apply_skin() can recolour one without touching the
    // others that share the noise.
    _ball_mat = std::make_shared<Material>();
    _ball_mat->roughness = 0.35f;
    _ball_mat->albedo_texture = _noise_texture;
    _base_mesh.material_override = _ball_mat;
}

void BallVisuals::_build_trail() {
    // White until apply_skin() gives it the skin's colour.
    _trail_mat = unshaded(glm::vec4(1.0f));
    set_emission(*_trail_mat, glm::vec3(1.0f), 1.0f);
    _trail = &_ball.create_child<CPUParticles3D>("Trail");
    _trail->set_amount(24);
    _trail->lifetime = 0.5f;
    _trail->direction = {0.0f, 0.0f, 1.0f};
    _trail->spread_degrees = 20.0f;
    _trail->initial_velocity_min = 0.0f;
    _trail->initial_velocity_max = 0.4f;
    _trail->gravity = glm::vec3(0.0f);
    _trail->scale_amount_min = 0.35f;
    _trail->scale_amount_max = 0.6f;
    // Particles shrink away over their half second instead of vanishing at full size.
    _trail->scale_at_end = 0.0f;
    _trail->mesh = primitives::sphere({0.16f, 0.32f, 8, 4});
    _trail->material_override = _trail_mat;
    // The ball starts frozen; its first rolling tick starts the trail.
    _trail->set_emitting(false);
}

void BallVisuals::_build_burst() {
    auto material = std::make_shared<Material>();
    material->albedo_color = {1.0f, 0.45f, 0.2f, 1.0f};
    set_emission(*material, {1.0f, 0.35f, 0.15f}, 2.0f);
    _burst = &_ball.create_child<CPUParticles3D>("DeathBurst");
    _burst->set_amount(26);
    _burst->lifetime = 0.7f;
    // The 26 pieces leave together, fly upwards in a wide cone and are pulled down.
    // play_death_fx() fires them with restart().
    _burst->one_shot = true;
    _burst->explosiveness = 1.0f;
    _burst->direction = {0.0f, 1.0f, 0.0f};
    _burst->spread_degrees = 70.0f;
    _burst->initial_velocity_min = 4.0f;
    _burst->initial_velocity_max = 9.0f;
    _burst->gravity = {0.0f, -22.0f, 0.0f};
    _burst->scale_amount_min = 0.5f;
    _burst->scale_amount_max = 1.0f;
    _burst->mesh = primitives::box({{0.22f, 0.22f, 0.22f}});
    _burst->material_override = material;
    _burst->set_emitting(false);
}

void BallVisuals::_build_shield_visual() {
    auto material = unshaded({0.3f, 0.7f, 1.0f, 0.3f});
    // Without blending the alpha of 0.3 would count for nothing and the bubble would hide the
    // ball.
    material->blend = Material::Blend::ALPHA;
    set_emission(*material, {0.3f, 0.7f, 1.0f}, 0.8f);
    _shield_visual = &_ball.create_child<MeshInstance3D>("ShieldVisual");
    _shield_visual->mesh = primitives::sphere({0.72f, 1.44f, 32, 16}, material);
    _shield_visual->set_visible(false);
}

void BallVisuals::_build_invuln_particles() {
    // Kept as a member because refresh_glow() changes its emission to the colour of the running
    // effect.
    _invuln_particle_mat = unshaded(SPARK_COLOR);
    set_emission(*_invuln_particle_mat, FANTOM_GLOW_COLOR, 3.6f);
    _invuln_particles = &_ball.create_child<CPUParticles3D>("InvulnSparks");
    _invuln_particles->set_amount(26);
    _invuln_particles->lifetime = 0.45f;
    _invuln_particles->explosiveness = 0.35f;
    _invuln_particles->direction = {0.0f, 0.0f, 1.0f};
    _invuln_particles->spread_degrees = 35.0f;
    _invuln_particles->initial_velocity_min = 1.2f;
    _invuln_particles->initial_velocity_max = 3.0f;
    _invuln_particles->gravity = glm::vec3(0.0f);
    _invuln_particles->scale_amount_min = 0.06f;
    _invuln_particles->scale_amount_max = 0.14f;
    _invuln_particles->scale_at_end = 0.0f;
    _invuln_particles->color = SPARK_COLOR;
    _invuln_particles->mesh = primitives::sphere({0.08f, 0.16f, 6, 3});
    _invuln_particles->material_override = _invuln_particle_mat;
    _invuln_particles->set_emitting(false);
}

void BallVisuals::_build_invuln_glow() {
    // Starts with no alpha and no energy; refresh_glow() raises both. Additive blending brightens
    // the ball inside instead of covering it.
    _invuln_glow_mat = unshaded({1.0f, 0.75f, 0.1f, 0.0f});
    _invuln_glow_mat->blend = Material::Blend::ADD;
    set_emission(*_invuln_glow_mat, {1.0f, 0.8f, 0.2f}, 0.0f);
    _invuln_glow = &_ball.create_child<MeshInstance3D>("InvulnGlow");
    _invuln_glow->mesh = primitives::sphere({0.85f, 1.7f, 32, 16}, _invuln_glow_mat);
    _invuln_glow->set_visible(false);
}

// --- The skin.

std::shared_ptr<ModelScene> BallVisuals::_skin_scene(const std::string& path) {
    if (const auto found = _skin_scenes.find(path); found != _skin_scenes.end()) {
        return found->second;
    }
    // A broken file is reported once by the loader and stays null here.
    std::shared_ptr<ModelScene> scene = GltfLoader::load_if_present(path);
    // A null is stored too, and the lookup above tells it from a path not yet tried, so a broken
    // file is not loaded again at every change of skin.
    _skin_scenes.emplace(path, scene);
    return scene;
}

void BallVisuals::_drop_skin_model() {
    if (!_skin_model) return;
    // Freed at the end of the frame; hidden now so that it is not drawn beside its
    // successor.
    _skin_model->set_visible(false);
    _skin_model->queue_free();
    // Cleared at once, though the node lives until the end of the frame, so that visual_node()
    // falls back to the base mesh.
    _skin_model = nullptr;
}

void BallVisuals::apply_skin(const Skin& skin) {
    const glm::vec4 color = skin.color;
    // No squash may go on scaling a node that is about to go.
    reset_scale();
    // Comes after reset_scale(), which works on visual_node() and would otherwise reach the base
    // mesh instead of the old model.
    _drop_skin_model();
    if (!skin.model.empty()) {
        if (const auto scene = _skin_scene(std::string(skin.model))) {
            std::unique_ptr<Node3D> wrapper =
                Obstacle::make_model_visual(*scene, SKIN_MODEL_SIZE, 0.0f);
            wrapper->set_name("SkinModel");
            _skin_model = &_ball.add_child(std::move(wrapper));
        }
    }
    // Also covers a skin whose model did not load: the base mesh then shows in the skin's colour.
    _base_mesh.set_visible(_skin_model == nullptr);

    _ball_mat->albedo_color = color;
    _ball_mat->metallic = skin.metallic;
    // The material is kept from skin to skin, so a skin without emission has to switch off what
    // the last one set.
    _ball_mat->emission_enabled = skin.emission > 0.0f;
    if (_ball_mat->emission_enabled) {
        _ball_mat->emission_color = glm::vec3(color);
        _ball_mat->emission_energy = skin.emission;
    }
    _trail_mat->albedo_color = color;
    _trail_mat->emission_color = glm::vec3(color);
}

Node3D& BallVisuals::visual_node() const {
    if (_skin_model) return *_skin_model;
    return _base_mesh;
}

// --- The glow, the bubble and the trail.

void BallVisuals::set_flash_limiter(FlashLimiter& flashes) {
    // Kept by address: the limiter must outlive this object.
    _flashes = &flashes;
    _blink.emplace(flashes, GLOW_BLINK_HZ);
}

void BallVisuals::refresh_glow(double fantom_left, double boost_left, double invuln_left,
                               double t) {
    _glow_clock = t;
    const Glow glow = choose_glow(fantom_left, boost_left, invuln_left);
    // The sparks follow the effect's time alone; they do not blink with the glow.
    _invuln_particles->set_emitting(glow.time > 0.0);
    // Each last second blinks afresh.
    if (glow.time >= 1.0 || glow.time <= 0.0) _blink->restart();
    if (glow.time <= 0.0) {
        _invuln_glow->set_visible(false);
        _invuln_glow_mat->albedo_color.a = 0.0f;
        _invuln_glow_mat->emission_energy = 0.0f;
        return;
    }
    // With reduced motion the glow neither breathes nor blinks.
    const double pulse = _flashes->reduced_motion() ? 1.0 : glow_pulse(t);
    // With 0.4 left, a pulse of 1.1 and the dark phase, strength is 1.1 * 0.3 = 0.33, so alpha
    // becomes 0.073 and energy 0.63. From one second up, lit() is not asked at all.
    const double strength = pulse * glow_blink(glow.time, glow.time >= 1.0 || _blink->lit());
    _invuln_glow->set_visible(true);
    // Sets the scale rather than multiplying it, so the pulses do not build up from frame to
    // frame.
    _invuln_glow->set_basis(basis::with_scale(_invuln_glow->basis(), glm::vec3(pulse)));
    _invuln_glow_mat->albedo_color = glm::vec4(glow.color, 0.22 * strength);
    _invuln_glow_mat->emission_color = glow.color;
    _invuln_glow_mat->emission_energy = static_cast<float>(1.9 * strength);
    _invuln_particles->color = glm::vec4(glow.color, 1.0f);
    _invuln_particle_mat->emission_color = glow.color;
}

void BallVisuals::clear_glow() {
    // With no time left, refresh_glow() stops the sparks, restarts the blink and hides the glow.
    refresh_glow(0.0, 0.0, 0.0, 0.0);
}

void BallVisuals::set_shield_visible(bool visible) {
    _shield_visual->set_visible(visible);
}

void BallVisuals::set_trail_emitting(bool emitting) {
    _trail->set_emitting(emitting);
}

// --- The squashes.

void BallVisuals::_squash(const glm::vec3& extreme, double in_time, double out_time) {
    Node3D& node = visual_node();
    // Starting from the present scale avoids a jump when a squash interrupts another.
    const glm::vec3 from = basis::get_scale(node.basis());
    // The ball must be in the tree by now, as its tree makes the tween.
    _squash_tween = _ball.tree()->create_tween(_ball);
    // Goes to the extreme, then back to 1 with an ease that overshoots a little, for a springy
    // return.
    _squash_tween->tween_scale(node, from, extreme, in_time)
        .tween_scale(node, extreme, glm::vec3(1.0f), out_time, Tween::Ease::BACK_OUT);
}

void BallVisuals::play_landing_squash(double strength) {
    _squash(landing_squash_scale(strength), 0.06, 0.22);
}

// The two parts are gated separately: when only the flash is refused, the ball still spreads.
void BallVisuals::play_death_fx() {
    // The burst is the hit's flash at the ball: gated like it, gone with reduced motion.
    if (_flashes->allow_flash()) _burst->restart();
    // Spreading flat under the glow, the bright ball lights its area like a flash.
    if (!_flashes->reduced_motion()) _squash(DEATH_SQUASH_SCALE, 0.08, 0.25);
}

void BallVisuals::reset_scale() {
    // Stopped first, or the tween's next step would write over the scale set below.
    _squash_tween.kill();
    Node3D& node = visual_node();
    node.set_basis(basis::with_scale(node.basis(), glm::vec3(1.0f)));
}
