/*
 * Rebuilds the flat node list as a live tree in one forward pass, keeping a raw pointer to each
 * new node so that later entries can find their parent by index.
 */
#include "engine/assets/ModelScene.h"

#include "engine/render/MeshInstance3D.h"

std::unique_ptr<Node3D> ModelScene::instantiate() const {
    std::vector<Node3D*> made(_nodes.size(), nullptr);
    std::unique_ptr<Node3D> root;
    for (std::size_t i = 0; i < _nodes.size(); ++i) {
        const Node& source = _nodes[i];
        std::unique_ptr<Node3D> node;
        if (source.mesh) {
            auto mesh_node = std::make_unique<MeshInstance3D>(source.name);
            mesh_node->mesh = source.mesh;
            node = std::move(mesh_node);
        } else {
            node = std::make_unique<Node3D>(source.name);
        }
        node->set_transform(source.transform);
        // Taken before the move: ownership passes to the parent, but the node's address stays
        // valid.
        made[i] = node.get();
        if (source.parent < 0) {
            root = std::move(node);
        } else {
            made[static_cast<std::size_t>(source.parent)]->add_child(std::move(node));
        }
    }
    return root;
}
