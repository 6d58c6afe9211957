/*
 * Keeps one local transform per node and derives global ones on demand by climbing to the nearest
 * 3D ancestor, so moving a parent needs no update below it. The setters for global values work
 * backwards to the local one.
 */
#include "engine/core/Node3D.h"

void Node3D::set_rotation_scale(const glm::vec3& euler, const glm::vec3& scale) {
    _transform.basis = basis::scaled(basis::from_euler(euler.x, euler.y, euler.z), scale);
}

Node3D* Node3D::parent_3d() const {
    for (Node* node = parent(); node; node = node->parent()) {
        if (Node3D* spatial = node->as_node3d()) return spatial;
    }
    return nullptr;
}

Transform3D Node3D::global_transform() const {
    const Node3D* parent = parent_3d();
    return parent ? parent->global_transform() * _transform : _transform;
}

void Node3D::set_global_transform(const Transform3D& global) {
    const Node3D* parent = parent_3d();
    // Solves parent * local = global for local, the reverse of global_transform().
    _transform = parent ? parent->global_transform().affine_inverse() * global : global;
}

void Node3D::set_global_position(const glm::vec3& position) {
    Transform3D global = global_transform();
    global.origin = position;
    set_global_transform(global);
}

bool Node3D::is_visible_in_tree() const {
    for (const Node* node = this; node; node = node->parent()) {
        const Node3D* spatial = node->as_node3d();
        if (spatial && !spatial->_visible) return false;
    }
    return true;
}

void Node3D::reset_physics_interpolation() {
    // With the previous transform equal to the current one, interpolating between them shows no
    // movement.
    _previous_global = global_transform();
    _has_previous_global = true;
    for (std::size_t i = 0; i < child_count(); ++i) {
        if (Node3D* spatial = child(i)->as_node3d()) spatial->reset_physics_interpolation();
    }
}
