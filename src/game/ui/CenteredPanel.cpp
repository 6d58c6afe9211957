/*
 * Lays out a modal panel as nested controls: a dim layer over the whole screen, a centring
 * container above it, and a panel holding one vertical stack. The add methods append rows to that
 * stack, so the order of calls is the order on screen.
 */
#include "game/ui/CenteredPanel.h"

#include "engine/ui/Button.h"
#include "engine/ui/CenterContainer.h"
#include "engine/ui/ColorRect.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelContainer.h"
#include "engine/ui/VBoxContainer.h"
#include "game/ui/UITheme.h"
#include "services/AudioManager.h"
#include "services/Services.h"

CenteredPanel::CenteredPanel(std::string name, glm::vec4 dim_color, float min_width)
    : Control(std::move(name)) {
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    mouse_filter = MouseFilter::IGNORE;
    theme = UITheme::get_theme();
    auto& dim = create_child<ColorRect>("Dim", dim_color);
    dim.set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    // The root lets presses through, so this layer is what keeps them from reaching the controls
    // behind the panel.
    dim.mouse_filter = MouseFilter::STOP;
    auto& center = create_child<CenterContainer>("Center");
    center.set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    // Presses around the panel fall through to the dim layer beneath.
    center.mouse_filter = MouseFilter::IGNORE;
    auto& panel = center.create_child<PanelContainer>("Panel");
    panel.custom_minimum_size = {min_width, 0.0f};
    _stack = &panel.create_child<VBoxContainer>("Box");
    _stack->separation = 20.0f;
}

Label& CenteredPanel::add_title(std::string_view text) {
    Label& title = add_line(54, &UITheme::COLOR_NEON);
    title.font_override = UITheme::get_bold_font();
    title.set_text(text);
    return title;
}

Label& CenteredPanel::add_line(int font_size, const glm::vec4* color) {
    // The count is read before the row is added, and lines and buttons share it: after two lines
    // the first button is Button2.
    Label& line = _stack->create_child<Label>("Line" + std::to_string(_stack->child_count()));
    line.horizontal_alignment = HorizontalAlignment::CENTER;
    line.font_size_override = font_size;
    // With a null colour the override stays unset and the theme's colour applies.
    if (color) line.font_color_override = *color;
    return line;
}

Button& CenteredPanel::add_button(std::string_view text, Signal<>& event) {
    Button& button =
        _stack->create_child<Button>("Button" + std::to_string(_stack->child_count()), text);
    button.custom_minimum_size = {300.0f, 64.0f};
    button.size_flags_horizontal = SIZE_SHRINK_CENTER;
    // The signal is captured by reference, so it must outlive this connection. The click sound is
    // started before the event's handlers run.
    _connections.push_back(button.pressed.connect([&event] {
        audio_manager().play_sfx("click");
        event.emit();
    }));
    return button;
}
