#pragma once

#include <glm/vec2.hpp>

#include "engine/core/InputEvent.h"

// A finger touched down or lifted. `index` is the finger's slot, counted from 0 in the
// order fingers came down and reused once free. Positions are in pixels of the visible
// view.
class InputEventScreenTouch : public InputEvent {
public:
    static constexpr Kind KIND = Kind::SCREEN_TOUCH;

    InputEventScreenTouch(int index, bool pressed, glm::vec2 position)
        : InputEvent(KIND), index(index), pressed(pressed), position(position) {}

    int index;
    bool pressed;
    glm::vec2 position;
};
