#pragma once

#include <memory>

#include "engine/core/Signal.h"
#include "engine/physics/Area3D.h"

class Material;

// A coin slot of a segment: a faceted gem that the ball collects by touching it.
// Made once with its segment and only activated and deactivated afterwards.
class Coin : public Area3D {
public:
    static constexpr float TRIGGER_RADIUS = 0.75f;
    static constexpr float SPIN_SPEED = 3.2f;

    Coin();

    void activate();
    void deactivate();

    // The ball collects a visible coin: it hides and reports coin_picked. Anything else,
    // and any report after it was collected, is ignored.
    void _on_body_entered(PhysicsBody& body);

    static const std::shared_ptr<Material>& shared_material() { return _mat; }
    // Empties the class-wide table; called when the main scene ends.
    static void clear_class_caches() { _mat.reset(); }

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;

private:
    static std::shared_ptr<Material> _mat;

    bool _built = false;
    float _turn = 0.0f;
    Signal<PhysicsBody&>::Connection _entered;
};
