#include "engine/ui/Button.h"

#include "engine/input/InputEventMouseButton.h"

void Button::_gui_input(InputEvent& event) {
    const auto* button = event.as<InputEventMouseButton>();
    if (!button || button->button_index != InputEventMouseButton::LEFT) return;
    event.handled = true;
    if (disabled) {
        _pressing = false;
        return;
    }
    if (button->pressed) {
        _pressing = true;
        return;
    }
    const bool was_pressing = _pressing;
    _pressing = false;
    if (was_pressing && is_visible_in_tree() && has_point(button->position)) pressed.emit();
}
