/*
 * Builds a ringed planet as backdrop and recycles it: spin turns it a little at a time, passed
 * tells when it lies far enough behind a target, and reposition then throws it ahead again with a
 * new place, size and tilt. The materials are made anew for each planet.
 */
#include "game/Planet.h"

#include <glm/gtc/constants.hpp>

#include "engine/assets/NoiseTexture.h"
#include "engine/core/Random.h"
#include "engine/core/Transform3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"

namespace {

std::shared_ptr<Material> surface_material() {
    NoiseTexture noise;
    noise.kind = NoiseTexture::Kind::SIMPLEX_SMOOTH;
    noise.seed = 42;
    noise.octaves = 4;
    noise.frequency = 0.008f;
    noise.ramp = ColorRamp({{0.0f, {0.25f, 0.12f, 0.45f, 1.0f}},
                            {0.5f, {0.15f, 0.5f, 0.7f, 1.0f}},
                            {1.0f, {0.9f, 0.5f, 0.75f, 1.0f}}});
    auto material = std::make_shared<Material>();
    material->albedo_texture = noise.generate();
    material->roughness = 0.9f;
    material->emission_enabled = true;
    material->emission_color = {0.5f, 0.35f, 0.7f};
    material->emission_energy = 0.25f;
    return material;
}

std::shared_ptr<Material> ring_material() {
    auto material = std::make_shared<Material>();
    material->blend = Material::Blend::ALPHA;
    material->albedo_color = {0.85f, 0.75f, 0.6f, 0.55f};
    material->emission_enabled = true;
    material->emission_color = {0.8f, 0.7f, 0.55f};
    material->emission_energy = 0.3f;
    return material;
}

}  // namespace

Planet::Planet() : Node3D("Planet") {
    auto& body = create_child<MeshInstance3D>("Body");
    body.mesh = primitives::sphere({1.0f, 2.0f, 32, 16}, surface_material());
    auto& ring = create_child<MeshInstance3D>("Ring");
    ring.mesh = primitives::torus({1.35f, 2.0f}, ring_material());
    ring.cast_shadow = false;
    // Squashes the torus to 8 percent of its height, which makes a flat ring of it.
    ring.set_rotation_scale(glm::vec3(0.0f), {1.0f, 0.08f, 1.0f});
}

void Planet::spin(double delta) {
    // Multiplied from the left, so the planet turns about its parent's vertical and keeps the tilt
    // and size that reposition gave it.
    set_basis(basis::rotation_y(static_cast<float>(SPIN_SPEED * delta)) * basis());
}

bool Planet::passed(const glm::vec3& target, const glm::vec3& forward) const {
    // Measures the offset along forward only, so distance to the side does not count; forward has
    // to be of unit length for PASSED_BY to be a true distance.
    return glm::dot(position() - target, forward) < -PASSED_BY;
}

void Planet::reposition(const glm::vec3& base, const glm::vec3& forward, const glm::vec3& right,
                        Random& rng) {
    // Each draw is its own statement, which fixes their order: the same generator state gives the
    // same planet.
    const float side = rng.randf() < 0.5 ? 1.0f : -1.0f;
    const auto ahead = static_cast<float>(rng.randf_range(200.0, 320.0));
    const auto aside = static_cast<float>(rng.randf_range(70.0, 130.0));
    const auto up = static_cast<float>(rng.randf_range(55.0, 110.0));
    const auto size = static_cast<float>(rng.randf_range(7.0, 13.0));
    const auto pitch = static_cast<float>(rng.randf_range(-0.4, 0.4));
    const auto yaw = static_cast<float>(glm::two_pi<double>() * rng.randf());
    const auto roll = static_cast<float>(rng.randf_range(-0.3, 0.3));
    set_position(base + forward * ahead + right * side * aside + glm::vec3(0.0f, up, 0.0f));
    set_rotation_scale({pitch, yaw, roll}, glm::vec3(size));
    // The move is a jump, so interpolation must not sweep the planet across the view from its old
    // place.
    reset_physics_interpolation();
}
