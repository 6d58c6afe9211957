/*
 * Runs one reusable hazard body through its life: on first entering the tree it builds a collision
 * shape for each type, and activate and deactivate then switch between them. Materials and loaded
 * models are shared by the class, so they are made once and have to exist before the parts that
 * look them up. A type is drawn by its glTF model if that loaded, otherwise by a built-in mesh.
 * Each physics step moves the active type: the beam turns, the slider sways, the crusher rises and
 * falls, and the rest stand still.
 */
#include "game/Obstacle.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/assets/NoiseTexture.h"
#include "engine/core/BasisParts.h"
#include "engine/core/Random.h"
#include "engine/core/SceneTree.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture.h"
#include "game/CollisionLayers.h"
#include "game/FloorShade.h"

namespace {
constexpr float TAU = glm::two_pi<float>();
constexpr glm::vec4 WHITE(1.0f);
constexpr glm::vec4 ASTEROID_TINT(0.55f, 0.5f, 0.65f, 1.0f);
constexpr glm::vec3 ASTEROID_GLOW(0.75f, 0.7f, 0.9f);
constexpr float ASTEROID_GLOW_ENERGY = 3.2f;

std::shared_ptr<Material> lit(glm::vec3 albedo, float roughness, float metallic, glm::vec3 emission,
                              float energy) {
    auto material = std::make_shared<Material>();
    material->albedo_color = glm::vec4(albedo, 1.0f);
    material->roughness = roughness;
    material->metallic = metallic;
    material->emission_enabled = energy > 0.0f;
    material->emission_color = emission;
    material->emission_energy = energy;
    return material;
}
}  // namespace

// Indexed by Type, as are the two tables below, so the entries keep the enum's order.
const std::array<const char*, Obstacle::TYPE_COUNT> Obstacle::MODEL_PATHS = {
    "assets/models/obstacle_asteroid.glb", "assets/models/obstacle_crystal.glb",
    "assets/models/obstacle_beam.glb",     "assets/models/obstacle_slider.glb",
    "assets/models/obstacle_crusher.glb",  "assets/models/GuardBlock/GuardBlock.glb",
};
const std::array<float, Obstacle::TYPE_COUNT> Obstacle::MODEL_TARGET_SIZE = {1.7f, 1.9f, 2.6f,
                                                                             1.5f, 1.9f, 1.8f};
const std::array<float, Obstacle::TYPE_COUNT> Obstacle::SHADE_RADIUS = {1.8f, 1.8f, 1.8f,
                                                                        1.8f, 2.1f, 1.8f};

std::map<Obstacle::Type, std::shared_ptr<Material>> Obstacle::_mats;
std::shared_ptr<Texture> Obstacle::_rock_tex;
std::map<Obstacle::Type, std::shared_ptr<ModelScene>> Obstacle::_model_scenes;
bool Obstacle::_models_loaded = false;

Obstacle::Obstacle() : StaticBody3D("Obstacle") {
    // -1 marks a shape not yet added; deactivate skips such entries.
    _colls.fill(-1);
}

Obstacle::~Obstacle() = default;

// Resets the loaded flag along with the models, or the next scene would find an empty table and
// not fill it again.
void Obstacle::clear_class_caches() {
    _mats.clear();
    _glow_energy.clear();
    _high_contrast = false;
    _rock_tex.reset();
    _model_scenes.clear();
    _models_loaded = false;
    _mat_cache.clear();
}

// Maps time to a 2.4 second cycle: held at 2.3 for one second, dropped to 0 within 0.15, at rest
// until 1.8, then raised again over 0.6. At t = 2.1 the offset is 2.3 * 0.3 / 0.6 = 1.15. fmod
// keeps the sign of t, so a negative time is shifted up by one cycle: -0.3 also lands on 2.1.
float Obstacle::crusher_offset(double t) {
    constexpr double CYCLE = 2.4, RAISED = 2.3;
    double c = std::fmod(t, CYCLE);
    if (c < 0.0) c += CYCLE;
    if (c < 1.0) return static_cast<float>(RAISED);
    if (c < 1.15) return static_cast<float>(RAISED * (1.0 - (c - 1.0) / 0.15));
    if (c < 1.8) return 0.0f;
    return static_cast<float>(RAISED * (c - 1.8) / 0.6);
}

void Obstacle::_enter_tree() {
    if (!_built) {
        // Built before the body joins the world, so the shapes start disabled there.
        _built = true;
        add_tag("obstacle");
        set_collision_layer(collision_layers::OBSTACLE);
        set_collision_mask(collision_layers::BALL | collision_layers::SHIELD);
        // Materials and models come before the parts, because _add_part checks for a model and
        // gives the built-in mesh its material.
        _build_class_resources();
        _load_class_models();
        _use_models = !_model_scenes.empty();
        _add_part(ASTEROID, CollisionShape::sphere(0.72f), {0.0f, 0.85f, 0.0f});
        _add_part(CRYSTAL, CollisionShape::cylinder(0.45f, 1.6f), {0.0f, 0.9f, 0.0f});
        // The built-in cylinder stands upright, so a 90 degree turn about Z lays its 2.6 length
        // along X like the box.
        _add_part(BEAM, CollisionShape::box({2.6f, 0.26f, 0.26f}), {0.0f, 0.55f, 0.0f},
                  {0.0f, 0.0f, 90.0f});
        _add_part(SLIDER, CollisionShape::box({1.4f, 1.2f, 0.9f}), {0.0f, 0.6f, 0.0f});
        _add_part(CRUSHER, CollisionShape::box({1.9f, 1.0f, 1.0f}), {0.0f, CRUSHER_REST_Y, 0.0f});
        _add_part(GUARDBLOCK, CollisionShape::box({1.8f, 1.8f, 1.4f}), {0.0f, 0.9f, 0.0f});
        _shade = &add_child(FloorShade::make(SHADE_RADIUS[ASTEROID]));
        // Taken before deactivate, which moves the body back to _base_pos.
        _base_pos = position();
        deactivate();
    }
    StaticBody3D::_enter_tree();
}

void Obstacle::_build_class_resources() {
    if (!_mats.empty()) return;
    NoiseTexture rock;
    rock.kind = NoiseTexture::Kind::CELLULAR;
    rock.seed = 19;
    rock.frequency = 0.07f;
    _rock_tex = rock.generate();
    // The rock glows faintly through its cells: a dark rock would sink into the floor.
    auto asteroid = lit({0.5f, 0.45f, 0.6f}, 1.0f, 0.0f, ASTEROID_GLOW, ASTEROID_GLOW_ENERGY);
    asteroid->albedo_texture = _rock_tex;
    asteroid->emission_texture = _rock_tex;
    _mats[ASTEROID] = asteroid;
    // Pale colours lit to near white (deep purple and red give little light), glowing
    // hardly above the bloom's threshold: a wide halo would smear the edge into the floor.
    _mats[CRYSTAL] = lit({0.9f, 0.6f, 1.0f}, 0.15f, 0.4f, {0.85f, 0.5f, 1.0f}, 1.1f);
    auto beam = lit({0.7f, 0.95f, 1.0f}, 1.0f, 0.0f, {0.3f, 0.9f, 1.0f}, 0.7f);
    beam->unshaded = true;
    _mats[BEAM] = beam;
    _mats[SLIDER] = lit({1.0f, 0.7f, 0.35f}, 0.4f, 0.0f, {1.0f, 0.62f, 0.3f}, 1.0f);
    _mats[CRUSHER] = lit({1.0f, 0.55f, 0.5f}, 0.35f, 0.0f, {1.0f, 0.5f, 0.45f}, 0.7f);
    _mats[GUARDBLOCK] = lit({0.85f, 0.65f, 0.2f}, 0.55f, 0.5f, {1.0f, 0.75f, 0.25f}, 0.8f);
    // The plain energies are stored before any scaling, so that switching high contrast off can
    // restore them.
    for (auto& [type, material] : _mats)
        _glow_energy[type] = material->emission_energy;
    set_high_contrast(_high_contrast);
}

// Works from the stored energies, not the current ones, so repeated calls do not compound: the
// crystal's 1.1 becomes 2.86 however often the setting is switched on. Called before the materials
// exist, it only records the choice, which _build_class_resources applies later.
void Obstacle::set_high_contrast(bool high) {
    _high_contrast = high;
    for (auto& [type, material] : _mats)
        material->emission_energy = _glow_energy[type] * (high ? HIGH_CONTRAST_GLOW : 1.0f);
}

void Obstacle::_load_class_models() {
    if (_models_loaded) return;
    // Set before loading, so a missing file is not looked for again by every later obstacle.
    _models_loaded = true;
    for (int type = ASTEROID; type <= GUARDBLOCK; ++type) {
        if (auto scene = GltfLoader::load_if_present(MODEL_PATHS[type]))
            _model_scenes[static_cast<Type>(type)] = scene;
    }
}

std::shared_ptr<ModelScene> Obstacle::model_scene(Type type) {
    _load_class_models();
    const auto found = _model_scenes.find(type);
    return found == _model_scenes.end() ? nullptr : found->second;
}

std::shared_ptr<Mesh> Obstacle::_fallback_mesh(Type type) {
    using primitives::BoxParams;
    using primitives::CylinderParams;
    using primitives::SphereParams;
    const std::shared_ptr<Material>& m = _mats[type];
    switch (type) {
        case ASTEROID:
            return primitives::sphere(SphereParams{0.85f, 1.7f, 7, 4}, m);
        case CRYSTAL:
            return primitives::cylinder(CylinderParams{0.02f, 0.7f, 1.8f, 6, 1}, m);
        case BEAM:
            return primitives::cylinder(CylinderParams{0.13f, 0.13f, 2.6f, 8, 1}, m);
        case SLIDER:
            return primitives::box(BoxParams{{1.4f, 1.2f, 0.9f}}, m);
        case CRUSHER:
            return primitives::box(BoxParams{{1.9f, 1.0f, 1.0f}}, m);
        case GUARDBLOCK:
            return primitives::box(BoxParams{{1.8f, 1.8f, 1.4f}}, m);
    }
    return nullptr;
}

// Registers the type's collision shape, disabled, and adds a hidden mesh only when no model loaded
// for it. The entry in _meshes therefore stays null for a type with a model, and code that reads
// it has to check.
void Obstacle::_add_part(Type type, const CollisionShape& shape, const glm::vec3& at,
                         const glm::vec3& mesh_rot_degrees) {
    _part_pos[type] = at;
    CollisionShape placed = shape;
    placed.local.origin = at;
    _colls[type] = add_shape(placed);
    set_shape_enabled(_colls[type], false);
    // A type shows its built-in shape unless its own model is there to show.
    if (_model_scenes.contains(type)) return;
    auto& node = create_child<MeshInstance3D>("Mesh");
    node.mesh = _fallback_mesh(type);
    const glm::vec3 rot = glm::radians(mesh_rot_degrees);
    node.set_basis(basis::from_euler(rot.x, rot.y, rot.z));
    node.set_position(at);
    node.set_visible(false);
    _meshes[type] = &node;
}

// The wrapper counts only while it was built for the active type; a type without a model falls
// back to its mesh, and before the parts exist the result is null.
Node3D* Obstacle::active_visual() const {
    if (_model_visual && _model_visual_type == _active_type) return _model_visual;
    return _meshes[_active_type];
}

std::unique_ptr<Node3D> Obstacle::_build_model_visual(Type type) const {
    const auto found = _model_scenes.find(type);
    if (found == _model_scenes.end()) return nullptr;
    // _cached_material adds a glow only from 0.4 upwards, so the beam's 0.6 lights it up, while
    // 0.32 leaves the others without one unless their model brings its own emission texture.
    const float emission = type == BEAM ? 0.6f : 0.32f;
    const glm::vec4 tint = type == ASTEROID ? ASTEROID_TINT : WHITE;
    auto wrapper =
        make_model_visual(*found->second, MODEL_TARGET_SIZE[type], emission, type == BEAM, tint);
    if (type == GUARDBLOCK) wrapper->set_basis(basis::rotation_y(glm::half_pi<float>()));
    return wrapper;
}

// Keeps at most one model wrapper per slot, reusing it when the same type comes back and replacing
// it otherwise.
void Obstacle::_ensure_model_visual(Type type) {
    if (_model_visual && _model_visual_type == type) return;
    if (_model_visual) {
        _model_visual->set_visible(false);
        free_child(*_model_visual);
        // Cleared before the build below, which may return null and leave the slot without a
        // wrapper.
        _model_visual = nullptr;
        _model_visual_type = -1;
    }
    std::unique_ptr<Node3D> wrapper = _build_model_visual(type);
    if (!wrapper) return;
    wrapper->set_position(_part_pos[type]);
    _model_visual = &add_child(std::move(wrapper));
    _model_visual_type = type;
}

void Obstacle::activate(Type type, Random& rng) {
    // Runs while _active_type still names the old type, so the old visual gets its full scale
    // back.
    deactivate();
    _active_type = type;
    // A random start within the motion keeps crushers and sliders from moving in step.
    _anim_t = rng.randf() * TAU;
    set_visible(true);
    if (_use_models) _ensure_model_visual(type);
    if (Node3D* visual = active_visual()) {
        if (visual == _model_visual) visual->set_position(_part_pos[type]);
        visual->set_visible(true);
    }
    set_shape_enabled(_colls[type], true);
    if (_shade) FloorShade::set_radius(*_shade, SHADE_RADIUS[type]);
    if (type == BEAM) {
        _spin_speed = rng.randf() < 0.5 ? BEAM_SPIN_SPEED : -BEAM_SPIN_SPEED;
        _turn = static_cast<float>(rng.randf()) * TAU;
        set_basis(basis::rotation_y(_turn));
    } else if (type == ASTEROID) {
        _turn = static_cast<float>(rng.randf()) * TAU;
        set_basis(basis::rotation_y(_turn));
    }
    _play_spawn_animation();
}

void Obstacle::_play_spawn_animation() {
    Node3D* visual = active_visual();
    // Outside a tree nothing would grow it back: it stays at full size.
    if (!visual || !tree()) return;
    _spawn_tween.kill();
    visual->set_basis(basis::with_scale(visual->basis(), glm::vec3(SPAWN_SCALE)));
    _spawn_tween = tree()->create_tween(*this);
    _spawn_tween->set_parallel();
    _spawn_tween->tween_scale(*visual, glm::vec3(SPAWN_SCALE), glm::vec3(1.0f), SPAWN_TIME,
                              Tween::Ease::BACK_OUT);
    // The crusher's height is written on each physics step by _set_crusher_height, which would
    // fight a drop tween.
    if (_active_type == CRUSHER || _active_type == GUARDBLOCK) return;
    const glm::vec3 rest = _part_pos[_active_type];
    // The asteroid rests at 0.85, so it starts at 3.45 and falls 2.6 while it grows.
    const glm::vec3 above = rest + glm::vec3(0.0f, SPAWN_DROP, 0.0f);
    visual->set_position(above);
    _spawn_tween->tween_position(*visual, above, rest, SPAWN_TIME, Tween::Ease::CUBIC_OUT);
}

void Obstacle::deactivate() {
    set_visible(false);
    _spin_speed = 0.0f;
    set_position(_base_pos);
    set_basis(glm::mat3(1.0f));
    _turn = 0.0f;
    // Killed before the scale is restored, so that a half-played arrival cannot write over it.
    _spawn_tween.kill();
    if (Node3D* visual = active_visual()) {
        visual->set_basis(basis::with_scale(visual->basis(), glm::vec3(1.0f)));
    }
    if (_model_visual) {
        _model_visual->set_visible(false);
        _model_visual->set_position(_part_pos[_model_visual_type]);
    }
    for (MeshInstance3D* mesh : _meshes) {
        if (mesh) mesh->set_visible(false);
    }
    if (MeshInstance3D* crusher = _meshes[CRUSHER]) {
        crusher->set_position({0.0f, CRUSHER_REST_Y, 0.0f});
    }
    for (const int shape : _colls) {
        if (shape >= 0) set_shape_enabled(shape, false);
    }
    // The crusher may have been stopped in mid-air, so its shape returns to the rest height just
    // as its visual does. Only the height changes; the rest of the placement is kept.
    if (_colls[CRUSHER] >= 0) {
        Transform3D rest = this->shape(_colls[CRUSHER]).local;
        rest.origin.y = CRUSHER_REST_Y;
        set_shape_transform(_colls[CRUSHER], rest);
    }
}

// Moves the visual and the collision shape to the same height, so that a hit matches the picture.
// The body itself stays put, and with it the shade on the floor.
void Obstacle::_set_crusher_height(float y) {
    if (_model_visual && _model_visual_type == CRUSHER) {
        _model_visual->set_position({0.0f, y, 0.0f});
    } else if (MeshInstance3D* mesh = _meshes[CRUSHER]) {
        mesh->set_position({0.0f, y, 0.0f});
    }
    Transform3D local = shape(_colls[CRUSHER]).local;
    local.origin.y = y;
    set_shape_transform(_colls[CRUSHER], local);
}

void Obstacle::_physics_process(double delta) {
    if (!visible()) return;
    _anim_t += delta;
    switch (_active_type) {
        case BEAM:
            // An angle, not a product of small turns, so the basis never drifts.
            _turn = std::remainder(_turn + _spin_speed * static_cast<float>(delta), TAU);
            set_basis(basis::rotation_y(_turn));
            break;
        case SLIDER: {
            glm::vec3 at = position();
            // Swings 0.9 to either side of the base place, once in about 2.6 seconds. It is
            // computed from the base rather than added to the last position, so no error builds
            // up.
            at.x = _base_pos.x + 0.9f * static_cast<float>(std::sin(2.4 * _anim_t));
            set_position(at);
            break;
        }
        case CRUSHER:
            _set_crusher_height(CRUSHER_REST_Y + crusher_offset(_anim_t));
            break;
        default:
            break;
    }
}
