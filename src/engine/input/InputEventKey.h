#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include "engine/core/InputEvent.h"

// A key went down, came up, or repeated while held (echo). `physical_key` is where the
// key sits on the keyboard, the same on every layout; `keycode` is what the current
// layout makes of it.
class InputEventKey : public InputEvent {
public:
    static constexpr Kind KIND = Kind::KEY;

    InputEventKey(SDL_Scancode physical_key, bool pressed, bool echo = false,
                  SDL_Keycode keycode = SDLK_UNKNOWN)
        : InputEvent(KIND),
          physical_key(physical_key),
          keycode(keycode),
          pressed(pressed),
          echo(echo) {}

    SDL_Scancode physical_key;
    SDL_Keycode keycode;
    bool pressed;
    bool echo;
};
