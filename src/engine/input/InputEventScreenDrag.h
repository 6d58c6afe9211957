#pragma once

#include <glm/vec2.hpp>

#include "engine/core/InputEvent.h"

// A finger that is down moved. Positions are in pixels of the visible view.
class InputEventScreenDrag : public InputEvent {
public:
    static constexpr Kind KIND = Kind::SCREEN_DRAG;

    InputEventScreenDrag(int index, glm::vec2 position, glm::vec2 relative)
        : InputEvent(KIND), index(index), position(position), relative(relative) {}

    int index;
    glm::vec2 position;
    glm::vec2 relative;
};
