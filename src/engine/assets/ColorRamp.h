#pragma once

#include <glm/glm.hpp>
#include <vector>

// Colours at offsets in [0, 1], interpolated linearly between neighbours and held
// constant beyond the first and last point.
class ColorRamp {
public:
    struct Point {
        float offset;
        glm::vec4 color;
    };

    // Black at 0 to white at 1.
    ColorRamp();
    explicit ColorRamp(std::vector<Point> points);

    glm::vec4 sample(float offset) const;

private:
    std::vector<Point> _points;  // sorted by offset
};
