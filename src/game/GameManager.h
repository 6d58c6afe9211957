#pragma once

#include "engine/core/Node.h"

// The controller of the main scene.
class GameManager : public Node {
public:
    GameManager() : Node("GameManager") {}
};
