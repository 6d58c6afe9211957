#pragma once

#include <glm/vec2.hpp>

// An axis-aligned rectangle in UI pixels, y down.
struct Rect2 {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 end() const { return position + size; }
    // The left and top edges belong to the rectangle, the right and bottom ones do not.
    bool has_point(const glm::vec2& point) const {
        return point.x >= position.x && point.y >= position.y && point.x < position.x + size.x &&
               point.y < position.y + size.y;
    }
    bool operator==(const Rect2&) const = default;
};
