#pragma once

#include <memory>

#include "engine/core/Node.h"

class Environment;

// Puts an environment into effect: the renderer uses the first one in the tree.
class WorldEnvironment : public Node {
public:
    explicit WorldEnvironment(std::string name = "WorldEnvironment") : Node(std::move(name)) {}

    std::shared_ptr<Environment> environment;
};
