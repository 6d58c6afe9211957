/*
 * A coin builds its trigger and mesh on first entering the tree, hidden and without collision, and
 * activate() brings it into play. While visible it spins on the fixed tick; when the ball touches
 * it, it hides and announces the pick-up on the signal bus.
 */
#include "game/Coin.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Transform3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "game/CollisionLayers.h"
#include "game/Player.h"
#include "services/Services.h"
#include "services/SignalBus.h"

std::shared_ptr<Material> Coin::_mat;

Coin::Coin() : Area3D("Coin") {}

void Coin::_enter_tree() {
    if (!_built) {
        _built = true;
        // The first coin makes the material and later ones share it.
        if (!_mat) {
            _mat = std::make_shared<Material>();
            _mat->albedo_color = {1.0f, 0.82f, 0.25f, 1.0f};
            _mat->metallic = 0.8f;
            _mat->roughness = 0.25f;
            _mat->emission_enabled = true;
            _mat->emission_color = {1.0f, 0.75f, 0.2f};
            _mat->emission_energy = 2.2f;
        }
        set_collision_layer(collision_layers::PICKUP);
        set_collision_mask(collision_layers::BALL);
        add_shape(CollisionShape::sphere(TRIGGER_RADIUS));
        auto& mesh = create_child<MeshInstance3D>("Mesh");
        mesh.mesh = primitives::sphere({0.42f, 0.84f, 4, 2}, _mat);
        _entered = body_entered.connect([this](PhysicsBody& body) { _on_body_entered(body); });
        add_tag("coins");
        set_visible(false);
        set_collision_enabled(false);
    }
    Area3D::_enter_tree();
}

void Coin::_physics_process(double delta) {
    if (!visible()) return;
    // An angle, not a product of small turns, so the basis never drifts.
    _turn = std::remainder(_turn + SPIN_SPEED * static_cast<float>(delta), glm::two_pi<float>());
    set_basis(basis::rotation_y(_turn));
}

void Coin::activate() {
    set_visible(true);
    set_collision_enabled(true);
}

void Coin::deactivate() {
    set_visible(false);
    set_collision_enabled(false);
}

void Coin::_on_body_entered(PhysicsBody& body) {
    // The visibility test ignores an entry reported after the coin was taken, so one activation
    // gives one pick-up at most.
    if (!visible() || !body.owner_as<Player>()) return;
    // Hidden before the signal, so a listener that activates the coin again isn't undone.
    deactivate();
    signal_bus().coin_picked.emit();
}
