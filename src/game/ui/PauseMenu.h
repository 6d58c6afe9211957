#pragma once

#include "engine/core/Signal.h"
#include "engine/ui/Control.h"

// The pause panel, over the whole view while the game is paused: it takes "ui_cancel"
// as resume while it shows.
class PauseMenu : public Control {
public:
    PauseMenu();

    Signal<> resume_pressed;
    Signal<> restart_pressed;
    Signal<> menu_pressed;

protected:
    void _unhandled_input(InputEvent& event) override;
};
