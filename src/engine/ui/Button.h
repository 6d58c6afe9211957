#pragma once

#include "engine/core/Signal.h"
#include "engine/ui/Control.h"

// A control that the player presses with the left mouse button (or a finger, which
// the platform also reports as a marked mouse event). `pressed` fires on release over
// the button, so sliding off cancels a press.
class Button : public Control {
public:
    explicit Button(std::string name = "Button") : Control(std::move(name)) {}

    bool disabled = false;
    // Held down now (its pressed look).
    bool is_pressing() const { return _pressing; }

    Signal<> pressed;

protected:
    void _gui_input(InputEvent& event) override;

private:
    bool _pressing = false;
};
