#pragma once

#include <glm/vec2.hpp>

#include "engine/core/InputEvent.h"

// The mouse wheel turned, over a point in pixels of the visible view.
class InputEventMouseWheel : public InputEvent {
public:
    static constexpr Kind KIND = Kind::MOUSE_WHEEL;

    InputEventMouseWheel(glm::vec2 position, float notches)
        : InputEvent(KIND), position(position), notches(notches) {}

    glm::vec2 position;
    // Positive away from the player (up a list), negative toward them.
    float notches;
};
