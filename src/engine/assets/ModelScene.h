#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform3D.h"

class Mesh;
class Node3D;

// A loaded model: a tree of named nodes, each with its local transform and, maybe, a
// mesh. Every instance is a fresh node tree whose mesh nodes share this model's Mesh
// and Material objects.
class ModelScene {
public:
    struct Node {
        std::string name;
        Transform3D transform;
        std::shared_ptr<Mesh> mesh;  // null for a plain 3D node
        int parent = -1;             // index into nodes(); -1 for the root
    };

    // `nodes` lists parents before their children; node 0 is the root.
    explicit ModelScene(std::vector<Node> nodes) : _nodes(std::move(nodes)) {}

    const std::vector<Node>& nodes() const { return _nodes; }
    const std::string& name() const { return _nodes.front().name; }

    // A new node tree: Node3D for plain nodes, MeshInstance3D for mesh nodes.
    std::unique_ptr<Node3D> instantiate() const;

private:
    std::vector<Node> _nodes;
};
