/*
 * Shows an earlier run as a translucent, unlit sphere. follow() takes the points, sets the ball on
 * the first and shows it; from then on each physics tick counts one further and asks GhostPath for
 * the place, until stop() drops the points and hides it.
 */
#include "game/Ghost.h"

#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "game/GhostPath.h"

Ghost::Ghost() : Node3D("Ghost") {
    auto material = std::make_shared<Material>();
    material->unshaded = true;
    material->blend = Material::Blend::ALPHA;
    material->depth_write = false;
    material->albedo_color = {0.75f, 0.9f, 1.0f, ALPHA};
    material->emission_enabled = true;
    material->emission_color = {0.5f, 0.8f, 1.0f};
    material->emission_energy = 1.2f;
    _mesh = &create_child<MeshInstance3D>("Mesh");
    _mesh->mesh = primitives::sphere({RADIUS, RADIUS * 2.0f, 32, 16}, material);
    _mesh->cast_shadow = false;
    set_visible(false);
}

void Ghost::follow(std::vector<glm::vec3> points) {
    _points = std::move(points);
    _tick = 0;
    _place();
    // Without this the jump to the new start would be drawn as a slide from the old place.
    reset_physics_interpolation();
    set_visible(following());
}

void Ghost::stop() {
    _points.clear();
    _tick = 0;
    set_visible(false);
}

void Ghost::_physics_process(double) {
    if (!following()) return;
    ++_tick;
    _place();
}

void Ghost::_place() {
    if (_points.empty()) return;
    set_global_position(GhostPath::at(_points, static_cast<double>(_tick)));
}
