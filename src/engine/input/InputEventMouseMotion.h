#pragma once

#include <glm/vec2.hpp>

#include "engine/core/InputEvent.h"

// The mouse moved. Positions are in pixels of the visible view.
class InputEventMouseMotion : public InputEvent {
public:
    static constexpr Kind KIND = Kind::MOUSE_MOTION;

    InputEventMouseMotion(glm::vec2 position, glm::vec2 relative, bool emulated_from_touch = false)
        : InputEvent(KIND),
          position(position),
          relative(relative),
          emulated_from_touch(emulated_from_touch) {}

    glm::vec2 position;
    glm::vec2 relative;
    // The platform made this event up from a touch; the touch arrives as well.
    bool emulated_from_touch;
};
