#pragma once

#include "engine/core/InputEvent.h"

// A game-controller button went down or up. `button` is an SDL_GameControllerButton.
class InputEventJoypadButton : public InputEvent {
public:
    static constexpr Kind KIND = Kind::JOYPAD_BUTTON;

    InputEventJoypadButton(int device, int button, bool pressed)
        : InputEvent(KIND), device(device), button(button), pressed(pressed) {}

    int device;
    int button;
    bool pressed;
};
