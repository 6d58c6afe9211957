#include "game/ui/PauseMenu.h"

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/core/InputEvent.h"

PauseMenu::PauseMenu() : Control("PauseMenu") {
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    hide();
}

void PauseMenu::_unhandled_input(InputEvent& event) {
    if (!is_visible_in_tree()) return;
    if (!tree()->input().event_is_action_pressed(event, "ui_cancel")) return;
    event.handled = true;
    resume_pressed.emit();
}
