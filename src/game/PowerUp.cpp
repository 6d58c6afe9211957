/*
 * Runs an item slot that is built once and then switched on and off. Materials, aura shapes, icons
 * and loaded models are class-wide, made when first needed and shared by the slots until the
 * caches are cleared. On first entering the tree a slot makes its child nodes and starts hidden;
 * activate then picks the look for a type and turns collision on. That entry must come first,
 * because activate uses the aura and icon nodes made there. While visible the slot spins and its
 * aura pulses, until the ball's touch switches it off and reports the type.
 */
#include "game/PowerUp.h"

#include <cmath>
#include <cstdint>
#include <glm/gtc/constants.hpp>

#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Transform3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "game/CollisionLayers.h"
#include "game/ItemIcons.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "services/Services.h"
#include "services/SignalBus.h"

// The tables here and below are indexed by the numeric value of the type, so their entries must
// stay in the order of the enum.
const std::array<const char*, PowerUp::TYPE_COUNT> PowerUp::MODEL_PATHS = {
    "assets/models/item_shield.glb", "assets/models/item_magnet.glb",
    "assets/models/item_boost.glb",  "assets/models/item_blind.glb",
    "assets/models/item_invert.glb", "assets/models/item_quake.glb",
};
const std::array<glm::vec3, PowerUp::TYPE_COUNT> PowerUp::COLORS = {{
    {0.35f, 0.75f, 1.0f},
    {0.95f, 0.3f, 0.7f},
    {1.0f, 0.75f, 0.15f},
    {0.35f, 0.15f, 0.5f},
    {0.55f, 0.95f, 0.2f},
    {0.85f, 0.15f, 0.1f},
}};

namespace {
// Pitch, yaw and roll in degrees of each type's built-in shape.
constexpr std::array<glm::vec3, PowerUp::TYPE_COUNT> FALLBACK_TURNS = {{
    {0, 0, 0},
    {90, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 35},
    {35, 0, 45},
}};
}  // namespace

std::map<PowerUp::Type, std::shared_ptr<Material>> PowerUp::_mats;
std::array<std::shared_ptr<Material>, 2> PowerUp::_aura_mats;
std::array<std::shared_ptr<Mesh>, 2> PowerUp::_aura_meshes;
std::array<std::shared_ptr<Material>, PowerUp::TYPE_COUNT> PowerUp::_icon_mats;
std::shared_ptr<Mesh> PowerUp::_icon_mesh;
std::map<PowerUp::Type, std::shared_ptr<ModelScene>> PowerUp::_model_scenes;
bool PowerUp::_models_loaded = false;

PowerUp::PowerUp() : Area3D("PowerUp") {}

void PowerUp::clear_class_caches() {
    _mats.clear();
    _aura_mats = {};
    _aura_meshes = {};
    _icon_mats = {};
    _icon_mesh.reset();
    ItemIcons::clear_class_caches();
    _model_scenes.clear();
    // Cleared along with the scenes; left set, it would keep the models from being loaded again.
    _models_loaded = false;
}

void PowerUp::_build_class_resources() {
    // The filled material table marks the whole set as built, so clearing the caches must empty it
    // for the rest to be made anew.
    if (!_mats.empty()) return;
    for (int i = 0; i < TYPE_COUNT; ++i) {
        auto material = std::make_shared<Material>();
        material->albedo_color = glm::vec4(COLORS[i], 1.0f);
        material->roughness = 0.3f;
        material->emission_enabled = true;
        material->emission_color = COLORS[i];
        material->emission_energy = 1.8f;
        _mats[static_cast<Type>(i)] = material;
    }
    for (int bad = 0; bad < 2; ++bad) {
        auto aura = std::make_shared<Material>();
        aura->unshaded = true;
        aura->blend = Material::Blend::ADD;
        aura->cull = Material::Cull::BACK;
        // The aura surrounds the item, and without depth writes it does not hide what is drawn
        // after it.
        aura->depth_write = false;
        aura->albedo_color = bad ? AURA_BAD : AURA_GOOD;
        _aura_mats[bad] = aura;
    }
    _aura_meshes[0] = primitives::sphere(primitives::SphereParams{0.72f, 1.44f, 16, 8});
    _aura_meshes[1] = _make_spiked_aura();
    for (int i = 0; i < TYPE_COUNT; ++i) {
        auto icon = std::make_shared<Material>();
        icon->unshaded = true;
        icon->blend = Material::Blend::ALPHA;
        icon->cull = Material::Cull::DISABLED;
        icon->albedo_texture = ItemIcons::texture(static_cast<Type>(i));
        // The type's colour, lightened so that even the dark ones stand out at night.
        icon->albedo_color = glm::vec4(glm::mix(COLORS[i], glm::vec3(1.0f), 0.45f), 1.0f);
        _icon_mats[i] = icon;
    }
    _icon_mesh = _make_icon_quad();
}

void PowerUp::_load_class_models() {
    if (_models_loaded) return;
    // Set before the loop, so a model that is not there is looked for once and not again by each
    // new slot.
    _models_loaded = true;
    for (int i = 0; i < TYPE_COUNT; ++i) {
        if (auto scene = GltfLoader::load_if_present(MODEL_PATHS[i]))
            _model_scenes[static_cast<Type>(i)] = scene;
    }
}

void PowerUp::_enter_tree() {
    // Entering the tree again must not make a second set of children, shape and signal connection.
    if (!_built) {
        _built = true;
        _build_class_resources();
        _load_class_models();
        // True as soon as one model has loaded. Types without one still get their built-in shape
        // below, so both kinds can occur in the same slot.
        _use_models = !_model_scenes.empty();
        set_collision_layer(collision_layers::PICKUP);
        set_collision_mask(collision_layers::BALL);
        add_shape(CollisionShape::sphere(TRIGGER_RADIUS));
        for (int i = 0; i < TYPE_COUNT; ++i) {
            const Type type = static_cast<Type>(i);
            // A type shows its built-in shape unless its own model is there to show.
            if (_model_scenes.contains(type)) continue;
            auto& node = create_child<MeshInstance3D>("Mesh");
            node.mesh = _fallback_mesh(type);
            const glm::vec3 turn = glm::radians(FALLBACK_TURNS[i]);
            node.set_basis(basis::from_euler(turn.x, turn.y, turn.z));
            node.set_visible(false);
            _meshes[i] = &node;
        }
        _aura = &create_child<MeshInstance3D>("Aura");
        _aura->mesh = _aura_meshes[0];
        _aura->cast_shadow = false;
        _aura->material_override = _aura_mats[0];
        _aura->set_visible(false);
        _icon = &create_child<MeshInstance3D>("Icon");
        _icon->mesh = _icon_mesh;
        _icon->cast_shadow = false;
        _icon->set_position({0.0f, ICON_HEIGHT, 0.0f});
        _icon->set_visible(false);
        _entered = body_entered.connect([this](PhysicsBody& body) { _on_body_entered(body); });
        set_visible(false);
        set_collision_enabled(false);
    }
    Area3D::_enter_tree();
}

std::shared_ptr<Mesh> PowerUp::aura_mesh(bool trap) {
    // Lets the shape be asked for before any slot has entered the tree.
    _build_class_resources();
    return _aura_meshes[trap];
}

// Builds a sphere grid of 9 rings by 17 points, 153 vertices in all, and pushes each point out to
// one of two radii. The last point of a ring repeats the first in place, so that the texture
// coordinate can run on to 1 at the seam.
std::shared_ptr<Mesh> PowerUp::_make_spiked_aura() {
    constexpr int RINGS = 8;
    constexpr int SEGMENTS = 16;
    constexpr float TIP = 0.9f;
    constexpr float VALLEY = 0.48f;
    Mesh::Surface surface;
    for (int ring = 0; ring <= RINGS; ++ring) {
        const float polar = glm::pi<float>() * static_cast<float>(ring) / RINGS;
        for (int segment = 0; segment <= SEGMENTS; ++segment) {
            const float around = glm::two_pi<float>() * static_cast<float>(segment) / SEGMENTS;
            const glm::vec3 direction{std::sin(polar) * std::cos(around), std::cos(polar),
                                      -std::sin(polar) * std::sin(around)};
            // Every other point of every other ring stands out: spikes among valleys.
            const bool tip = ring == 0 || ring == RINGS || (ring % 2 == 0 && segment % 2 == 0);
            surface.vertices.push_back(
                {direction * (tip ? TIP : VALLEY),
                 direction,
                 {static_cast<float>(segment) / SEGMENTS, static_cast<float>(ring) / RINGS}});
        }
    }
    // Turns a grid place into a vertex index; a row is SEGMENTS + 1 long, so ring 1, segment 2 is
    // 19.
    const auto at = [](int ring, int segment) {
        return static_cast<std::uint32_t>(ring * (SEGMENTS + 1) + segment);
    };
    for (int ring = 0; ring < RINGS; ++ring) {
        for (int segment = 0; segment < SEGMENTS; ++segment) {
            // Two triangles for each grid cell, counter-clockwise seen from outside. The order
            // matters, as the aura materials cull back faces. At the poles one of the two has no
            // area.
            surface.indices.insert(
                surface.indices.end(),
                {at(ring, segment), at(ring + 1, segment), at(ring + 1, segment + 1),
                 at(ring, segment), at(ring + 1, segment + 1), at(ring, segment + 1)});
        }
    }
    return std::make_shared<Mesh>(std::move(surface));
}

std::shared_ptr<Mesh> PowerUp::_make_icon_quad() {
    const float half = ICON_SIZE * 0.5f;
    Mesh::Surface surface;
    // Faces +Z. The texture's v runs downward, 0 at the upper corners and 1 at the lower ones.
    surface.vertices = {{{-half, -half, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f}},
                        {{half, -half, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f}},
                        {{half, half, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f}},
                        {{-half, half, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f}}};
    surface.indices = {0, 1, 2, 0, 2, 3};
    return std::make_shared<Mesh>(std::move(surface));
}

std::shared_ptr<Mesh> PowerUp::_fallback_mesh(Type type) {
    using primitives::BoxParams;
    using primitives::CylinderParams;
    using primitives::SphereParams;
    using primitives::TorusParams;
    // The class materials must be built before this: on an empty table the lookup would add a null
    // entry, and the next build would then take the table for finished.
    const std::shared_ptr<Material>& m = _mats[type];
    switch (type) {
        case SHIELD:
            return primitives::sphere(SphereParams{0.42f, 0.84f}, m);
        case MAGNET:
            return primitives::torus(TorusParams{0.16f, 0.42f}, m);
        case BOOST:
            return primitives::cylinder(CylinderParams{0.02f, 0.38f, 0.75f}, m);
        case BLIND:
            return primitives::sphere(SphereParams{0.44f, 0.88f, 6, 3}, m);
        case INVERT:
            return primitives::torus(TorusParams{0.14f, 0.44f}, m);
        case QUAKE:
            return primitives::box(BoxParams{glm::vec3(0.55f)}, m);
    }
    return nullptr;
}

Node3D* PowerUp::active_visual() const {
    // The wrapper counts only if it was made for the current type. Otherwise the built-in shape is
    // given, which is null for a type whose model has loaded but has no wrapper yet.
    if (_model_visual && _model_visual_type == _type) return _model_visual;
    return _meshes[index(_type)];
}

// Keeps at most one wrapper per slot: the same type again reuses it, another type frees it first.
// A type without a model ends with none, and active_visual then falls back to the built-in shape.
void PowerUp::_ensure_model_visual(Type type) {
    if (_model_visual && _model_visual_type == type) return;
    if (_model_visual) {
        _model_visual->set_visible(false);
        free_child(*_model_visual);
        _model_visual = nullptr;
        _model_visual_type.reset();
    }
    const auto found = _model_scenes.find(type);
    if (found == _model_scenes.end()) return;
    _model_visual =
        &add_child(Obstacle::make_model_visual(*found->second, MODEL_SIZE, 0.0f, false));
    _model_visual_type = type;
}

void PowerUp::activate(Type type) {
    // Set first, because active_visual below goes by _type.
    _type = type;
    if (_use_models) _ensure_model_visual(type);
    // Any built-in shape may still be on from the last use, since deactivate leaves their flags
    // alone.
    for (MeshInstance3D* mesh : _meshes) {
        if (mesh) mesh->set_visible(false);
    }
    if (Node3D* visual = active_visual()) visual->set_visible(true);
    const bool trap = is_negative(type);
    // The flag serves as the index: false is 0, the good look, and true is 1, the trap's.
    _aura->material_override = _aura_mats[trap];
    _aura->mesh = _aura_meshes[trap];
    _aura->set_visible(true);
    _icon->material_override = _icon_mats[index(type)];
    _icon->set_visible(true);
    set_visible(true);
    set_collision_enabled(true);
}

// The null checks let this run on a slot that has not entered the tree yet. The type is kept.
void PowerUp::deactivate() {
    set_visible(false);
    if (_model_visual) _model_visual->set_visible(false);
    if (_aura) _aura->set_visible(false);
    if (_icon) _icon->set_visible(false);
    set_collision_enabled(false);
}

void PowerUp::_physics_process(double delta) {
    if (!visible()) return;
    // An angle, not a product of small turns, so the basis never drifts.
    _turn = std::remainder(_turn + SPIN_SPEED * static_cast<float>(delta), glm::two_pi<float>());
    set_basis(basis::rotation_y(_turn));
    const double ms = static_cast<double>(tree()->clock().ticks_msec());
    // Swings between 0.88 and 1.12 about every 1.26 s. The phase comes from the tree's clock, not
    // from the slot, so the visible auras pulse in step.
    const float pulse = 1.0f + 0.12f * static_cast<float>(std::sin(0.005 * ms));
    // Replaces the basis instead of scaling it, so the pulses do not build up.
    _aura->set_basis(glm::mat3(pulse));
    // The item turns; its sign does not, so the player behind it always reads it.
    _icon->set_basis(basis::rotation_y(-_turn));
}

void PowerUp::_on_body_entered(PhysicsBody& body) {
    if (!visible() || !body.owner_as<Player>()) return;
    // Switched off before the signal goes out, so a listener finds the slot already collected, and
    // one that activates it again is not undone.
    deactivate();
    signal_bus().powerup_picked.emit(_type);
}
