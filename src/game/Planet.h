#pragma once

#include <glm/glm.hpp>

#include "engine/core/Node3D.h"

class Random;

// The ringed planet that hangs far ahead of the ball: a noise-textured sphere of
// radius 1 in a thin flat ring, scaled as a whole. It turns slowly about the world's
// vertical and is moved on ahead once the ball has passed it.
class Planet : public Node3D {
public:
    static constexpr double SPIN_SPEED = 0.05;  // radians per second about the vertical
    static constexpr double PASSED_BY = 30.0;   // units behind the ball along the track

    Planet();

    // Turns about the world's vertical on top of the present orientation, tilt included.
    void spin(double delta);
    // Whether the ball at `target` has gone more than PASSED_BY past it along `forward`.
    bool passed(const glm::vec3& target, const glm::vec3& forward) const;
    // Somewhere ahead of `base` along `forward`, to one side along `right` and above,
    // with a fresh size and tilt; every draw from `rng`.
    void reposition(const glm::vec3& base, const glm::vec3& forward, const glm::vec3& right,
                    Random& rng);
};
