#pragma once

#include "engine/physics/PhysicsBody.h"

// A solid body that the simulation never moves; the game may move its node.
class StaticBody3D : public PhysicsBody {
public:
    explicit StaticBody3D(std::string name = "StaticBody3D")
        : PhysicsBody(Kind::STATIC, std::move(name)) {}
};
