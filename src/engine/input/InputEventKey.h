#pragma once

#include <SDL_keycode.h>

#include "engine/core/InputEvent.h"

// A key went down, came up, or repeated while held (echo).
class InputEventKey : public InputEvent {
public:
    static constexpr Kind KIND = Kind::KEY;

    InputEventKey(SDL_Keycode keycode, bool pressed, bool echo = false)
        : InputEvent(KIND), keycode(keycode), pressed(pressed), echo(echo) {}

    SDL_Keycode keycode;
    bool pressed;
    bool echo;
};
