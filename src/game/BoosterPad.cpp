/*
 * A pad builds its trigger and look on first entering the tree and stays hidden and without
 * collision until activate(). The look is the model, loaded once for the class, or a tilted plate
 * with three arrows when there is none. When the ball enters the trigger, the pad launches it and
 * switches itself off, so another launch needs another activate().
 */
#include "game/BoosterPad.h"

#include <glm/gtc/constants.hpp>

#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/core/Transform3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "game/CollisionLayers.h"
#include "game/FloorShade.h"
#include "game/Obstacle.h"
#include "game/Player.h"

std::shared_ptr<ModelScene> BoosterPad::_scene;
bool BoosterPad::_loaded = false;

BoosterPad::BoosterPad() : Area3D("BoosterPad") {}

// Drops the class's own references and forgets that loading was tried, so the next pad built loads
// the model again; the contrast falls back to plain.
void BoosterPad::clear_class_caches() {
    _scene.reset();
    _loaded = false;
    _base_mat.reset();
    _arrow_mat.reset();
    _high_contrast = false;
}

void BoosterPad::_enter_tree() {
    // A pad may enter the tree again; without this guard it would gain a second shape and a second
    // connection, and handle one entry twice.
    if (!_built) {
        _built = true;
        add_tag("booster");
        set_collision_layer(collision_layers::PICKUP);
        set_collision_mask(collision_layers::BALL);
        set_collision_enabled(false);
        set_visible(false);
        _build_visual();
        add_child(FloorShade::make(SHADE_RADIUS));
        // Half of 1.4 lifts the box's centre to 0.7, so its underside is level with the pad's
        // origin.
        const glm::vec3 center(0.0f, TRIGGER_SIZE.y * 0.5f, 0.0f);
        add_shape(CollisionShape::box(TRIGGER_SIZE, Transform3D{glm::mat3(1.0f), center}));
        _entered = body_entered.connect([this](PhysicsBody& body) { _on_body_entered(body); });
    }
    Area3D::_enter_tree();
}

void BoosterPad::_build_visual() {
    if (!_loaded) {
        // Set before the load, so a missing model is tried once and not by every pad.
        _loaded = true;
        _scene = GltfLoader::load_if_present(MODEL_PATH);
    }
    if (!_scene) {
        _build_fallback();
        return;
    }
    std::unique_ptr<Node3D> wrapper = Obstacle::make_model_visual(*_scene, MODEL_SIZE, 0.6f);
    // Sinks the model's underside 0.1 below the floor; its 3.0 side runs along the track.
    wrapper->set_position({0.0f, MODEL_SIZE.y * 0.5f - 0.1f, 0.0f});
    wrapper->set_basis(basis::rotation_y(-glm::half_pi<float>()));
    _model_visual = &add_child(std::move(wrapper));
}

void BoosterPad::_build_materials() {
    if (_base_mat) return;
    // A plate that glows blue under its arrows: a dark one vanished into the dark floor.
    _base_mat = std::make_shared<Material>();
    _base_mat->albedo_color = {0.25f, 0.4f, 0.65f, 1.0f};
    _base_mat->metallic = 0.4f;
    _base_mat->roughness = 0.4f;
    _base_mat->emission_enabled = true;
    _base_mat->emission_color = {0.4f, 0.7f, 1.0f};
    _arrow_mat = std::make_shared<Material>();
    _arrow_mat->unshaded = true;
    _arrow_mat->albedo_color = {0.35f, 0.85f, 1.0f, 1.0f};
    _arrow_mat->emission_enabled = true;
    _arrow_mat->emission_color = {0.35f, 0.85f, 1.0f};
    set_high_contrast(_high_contrast);
}

void BoosterPad::set_high_contrast(bool high) {
    // Kept even while no material exists: _build_materials() passes it back here, so a choice made
    // before the first fallback pad still takes effect.
    _high_contrast = high;
    if (!_base_mat) return;
    // Plain, the arrows glow little: a halo would smear the pad's edge into the floor.
    _base_mat->emission_energy = high ? 2.0f : 1.0f;
    _arrow_mat->emission_energy = high ? 3.0f : 1.2f;
    // Unshaded arrows show their albedo: brighter toward white.
    _arrow_mat->albedo_color =
        high ? glm::vec4(0.7f, 0.95f, 1.0f, 1.0f) : glm::vec4(0.35f, 0.85f, 1.0f, 1.0f);
}

void BoosterPad::_build_fallback() {
    _build_materials();
    auto& base = create_child<MeshInstance3D>("Base");
    base.mesh = primitives::box({{1.6f, 0.5f, 2.0f}}, _base_mat);
    base.set_basis(basis::from_euler(glm::radians(-18.0f), 0.0f, 0.0f));
    base.set_position({0.0f, 0.45f, 0.0f});

    const auto arrow_mesh = primitives::prism({{1.0f, 0.5f, 0.12f}}, _arrow_mat);
    for (int i = 0; i < 3; ++i) {
        auto& arrow = create_child<MeshInstance3D>("Arrow");
        arrow.mesh = arrow_mesh;
        // The plate's -18 degrees and a further quarter turn, so the arrows share its tilt; they
        // stand at z 0.55, 0 and -0.55.
        arrow.set_basis(basis::from_euler(glm::radians(-108.0f), 0.0f, 0.0f));
        arrow.set_position({0.0f, 0.5f + 0.06f * i, 0.55f - 0.55f * i});
    }
}

void BoosterPad::activate() {
    set_visible(true);
    set_collision_enabled(true);
}

void BoosterPad::deactivate() {
    set_visible(false);
    set_collision_enabled(false);
}

void BoosterPad::_on_body_entered(PhysicsBody& body) {
    Player* player = body.owner_as<Player>();
    if (!player) return;
    player->hit_booster();
    deactivate();
}
