#pragma once

#include <string>

// One input event on its way from the platform to the UI and then to the game.
// A receiver that acts on it marks it handled, and it goes no further.
class InputEvent {
public:
    enum class Kind { KEY, MOUSE_BUTTON, MOUSE_MOTION, SCREEN_TOUCH, SCREEN_DRAG, ACTION };

    explicit InputEvent(Kind kind) : kind(kind) {}
    virtual ~InputEvent() = default;

    Kind kind;
    bool handled = false;
};
