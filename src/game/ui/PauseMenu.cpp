/*
 * Fills a centred panel with three buttons tied to its signals, and turns the cancel action into a
 * resume.
 */
#include "game/ui/PauseMenu.h"

#include "engine/core/InputEvent.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"

PauseMenu::PauseMenu() : CenteredPanel("PauseMenu", {0.02f, 0.03f, 0.09f, 0.6f}, 420.0f) {
    add_title("مکث");
    add_button("ادامه", resume_pressed);
    add_button("شروع دوباره", restart_pressed);
    add_button("منوی اصلی", menu_pressed);
    hide();
}

void PauseMenu::_unhandled_input(InputEvent& event) {
    // A hidden panel leaves the event unhandled, so cancel stays free for others.
    if (!is_visible_in_tree()) return;
    if (!tree()->input().event_is_action_pressed(event, "ui_cancel")) return;
    event.handled = true;
    resume_pressed.emit();
}
