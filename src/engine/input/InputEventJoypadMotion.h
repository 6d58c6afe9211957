#pragma once

#include "engine/core/InputEvent.h"

// A game-controller axis moved. `axis` is an SDL_GameControllerAxis; `axis_value` is
// in [-1, 1] for sticks and [0, 1] for triggers.
class InputEventJoypadMotion : public InputEvent {
public:
    static constexpr Kind KIND = Kind::JOYPAD_MOTION;

    InputEventJoypadMotion(int device, int axis, float axis_value)
        : InputEvent(KIND), device(device), axis(axis), axis_value(axis_value) {}

    int device;
    int axis;
    float axis_value;
};
