#pragma once

#include "engine/physics/PhysicsBody.h"

// A trigger volume: no contact response; bodies_in_contact() and body_entered report
// the bodies inside it. It follows its node like a static body.
class Area3D : public PhysicsBody {
public:
    explicit Area3D(std::string name = "Area3D", int max_reported = 8)
        : PhysicsBody(Kind::TRIGGER, std::move(name)) {
        set_contact_monitor(true, max_reported);
    }
};
