#pragma once

#include <glm/vec2.hpp>

#include "engine/core/InputEvent.h"

// A mouse button went down or up. Positions are in pixels of the visible view.
class InputEventMouseButton : public InputEvent {
public:
    static constexpr Kind KIND = Kind::MOUSE_BUTTON;
    // The platform's numbering.
    static constexpr int LEFT = 1;
    static constexpr int MIDDLE = 2;
    static constexpr int RIGHT = 3;

    InputEventMouseButton(int button_index, bool pressed, glm::vec2 position,
                          bool emulated_from_touch = false)
        : InputEvent(KIND),
          button_index(button_index),
          pressed(pressed),
          position(position),
          emulated_from_touch(emulated_from_touch) {}

    int button_index;
    bool pressed;
    glm::vec2 position;
    // The platform made this event up from a touch; the touch arrives as well.
    bool emulated_from_touch;
};
