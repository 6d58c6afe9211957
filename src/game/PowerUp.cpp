#include "game/PowerUp.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Transform3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "game/CollisionLayers.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "services/Services.h"
#include "services/SignalBus.h"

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
std::map<PowerUp::Type, std::shared_ptr<ModelScene>> PowerUp::_model_scenes;
bool PowerUp::_models_loaded = false;

PowerUp::PowerUp() : Area3D("PowerUp") {}

void PowerUp::clear_class_caches() {
    _mats.clear();
    _aura_mats = {};
    _model_scenes.clear();
    _models_loaded = false;
}

void PowerUp::_build_class_resources() {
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
        aura->depth_write = false;
        aura->albedo_color = bad ? AURA_BAD : AURA_GOOD;
        _aura_mats[bad] = aura;
    }
}

void PowerUp::_load_class_models() {
    if (_models_loaded) return;
    _models_loaded = true;
    for (int i = 0; i < TYPE_COUNT; ++i) {
        if (auto scene = GltfLoader::load_if_present(MODEL_PATHS[i]))
            _model_scenes[static_cast<Type>(i)] = scene;
    }
}

void PowerUp::_enter_tree() {
    if (!_built) {
        _built = true;
        _build_class_resources();
        _load_class_models();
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
        _aura->mesh = primitives::sphere(primitives::SphereParams{0.72f, 1.44f, 16, 8});
        _aura->cast_shadow = false;
        _aura->material_override = _aura_mats[0];
        _aura->set_visible(false);
        _entered = body_entered.connect([this](PhysicsBody& body) { _on_body_entered(body); });
        set_visible(false);
        set_collision_enabled(false);
    }
    Area3D::_enter_tree();
}

std::shared_ptr<Mesh> PowerUp::_fallback_mesh(Type type) {
    using primitives::BoxParams;
    using primitives::CylinderParams;
    using primitives::SphereParams;
    using primitives::TorusParams;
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
    if (_model_visual && _model_visual_type == _type) return _model_visual;
    return _meshes[index(_type)];
}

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
    _type = type;
    if (_use_models) _ensure_model_visual(type);
    for (MeshInstance3D* mesh : _meshes) {
        if (mesh) mesh->set_visible(false);
    }
    if (Node3D* visual = active_visual()) visual->set_visible(true);
    _aura->material_override = _aura_mats[is_negative(type) ? 1 : 0];
    _aura->set_visible(true);
    set_visible(true);
    set_collision_enabled(true);
}

void PowerUp::deactivate() {
    set_visible(false);
    if (_model_visual) _model_visual->set_visible(false);
    if (_aura) _aura->set_visible(false);
    set_collision_enabled(false);
}

void PowerUp::_physics_process(double delta) {
    if (!visible()) return;
    // An angle, not a product of small turns, so the basis never drifts.
    _turn = std::remainder(_turn + SPIN_SPEED * static_cast<float>(delta), glm::two_pi<float>());
    set_basis(basis::rotation_y(_turn));
    const double ms = static_cast<double>(tree()->clock().ticks_msec());
    const float pulse = 1.0f + 0.12f * static_cast<float>(std::sin(0.005 * ms));
    _aura->set_basis(glm::mat3(pulse));
}

void PowerUp::_on_body_entered(PhysicsBody& body) {
    if (!visible() || !body.owner_as<Player>()) return;
    deactivate();
    signal_bus().powerup_picked.emit(_type);
}
