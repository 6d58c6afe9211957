#pragma once

#include "engine/core/Signal.h"
#include "game/ui/CenteredPanel.h"

// The pause panel, over the whole view while the game is paused: resume, restart or
// the main menu. It only emits events; "ui_cancel" while it shows resumes, without
// the click.
class PauseMenu : public CenteredPanel {
public:
    PauseMenu();

    Signal<> resume_pressed;
    Signal<> restart_pressed;
    Signal<> menu_pressed;

protected:
    void _unhandled_input(InputEvent& event) override;
};
