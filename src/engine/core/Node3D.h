#pragma once

#include "engine/core/Node.h"
#include "engine/core/Transform3D.h"

// A node with a place in 3D space. Its transform is relative to the nearest Node3D
// ancestor. The tree keeps the previous tick's global transform, so the renderer can
// draw it between ticks; a node that teleports resets that history.
class Node3D : public Node {
public:
    explicit Node3D(std::string name = "Node3D") : Node(std::move(name)) {}

    Node3D* as_node3d() override { return this; }
    const Node3D* as_node3d() const override { return this; }

    const Transform3D& transform() const { return _transform; }
    void set_transform(const Transform3D& transform) { _transform = transform; }
    const glm::vec3& position() const { return _transform.origin; }
    void set_position(const glm::vec3& position) { _transform.origin = position; }
    const glm::mat3& basis() const { return _transform.basis; }
    void set_basis(const glm::mat3& basis) { _transform.basis = basis; }
    // Rotation and scale are set together so neither loses the other.
    void set_rotation_scale(const glm::vec3& euler_pitch_yaw_roll, const glm::vec3& scale);

    Transform3D global_transform() const;
    void set_global_transform(const Transform3D& global);
    glm::vec3 global_position() const { return global_transform().origin; }
    void set_global_position(const glm::vec3& position);

    bool visible() const { return _visible; }
    void set_visible(bool visible) { _visible = visible; }
    bool is_visible_in_tree() const;

    // The global transform at the start of the current tick.
    const Transform3D& previous_global_transform() const { return _previous_global; }
    // False until the first tick after the node was made or entered the tree: until
    // then the previous transform means nothing and the node is drawn where it is.
    bool has_previous_global_transform() const { return _has_previous_global; }
    // Forget the motion history of this node and its 3D descendants: the next frame
    // draws them where they are, not on the way there.
    void reset_physics_interpolation();

    // The nearest 3D ancestor, or null.
    Node3D* parent_3d() const;

private:
    friend class SceneTree;
    Transform3D _transform;
    Transform3D _previous_global;
    bool _has_previous_global = false;
    bool _visible = true;
};
