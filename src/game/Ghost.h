#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/Node3D.h"

class MeshInstance3D;

// The ghost of an earlier run: a translucent ball that follows that run's path tick by
// tick. It has no body and touches nothing; hidden while it has no path to follow.
class Ghost : public Node3D {
public:
    static constexpr float RADIUS = 0.5f;
    static constexpr float ALPHA = 0.35f;

    Ghost();

    // Follows the points (a GhostPath) from the next tick on.
    void follow(std::vector<glm::vec3> points);
    void stop();

    bool following() const { return !_points.empty(); }

protected:
    void _physics_process(double delta) override;

private:
    void _place();

    std::vector<glm::vec3> _points;
    std::uint32_t _tick = 0;
    MeshInstance3D* _mesh = nullptr;
};
