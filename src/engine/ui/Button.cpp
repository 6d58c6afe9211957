/*
 * Turns left mouse events into presses and draws the button to match. The press flag, `disabled`
 * and hovering decide the look, and the look picks the style box and text colour from the theme.
 * Measuring and drawing use the same box and font, so the text fits what was measured for that
 * look.
 */
#include "engine/ui/Button.h"

#include "engine/input/InputEventMouseButton.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"

Button::Button(std::string name, std::string_view text) : Control(std::move(name)) {
    focus_mode = FocusMode::CLICK;
    _text.set_text(text);
}

void Button::_gui_input(InputEvent& event) {
    const auto* button = event.as<InputEventMouseButton>();
    if (!button || button->button_index != InputEventMouseButton::LEFT) return;
    // Set before the disabled test, so a disabled button marks left clicks as handled too.
    event.handled = true;
    if (disabled) {
        // A press begun before the button was disabled is dropped here, so its release emits
        // nothing.
        _pressing = false;
        return;
    }
    if (button->pressed) {
        _pressing = true;
        return;
    }
    const bool was_pressing = _pressing;
    // Cleared before the signal, so a handler already sees the button released.
    _pressing = false;
    if (was_pressing && is_visible_in_tree() && has_point(button->position)) pressed.emit();
}

// The order is the priority. Sliding off does not clear `_pressing`, so the pressed look stays
// until the release.
Button::Look Button::look() const {
    if (disabled) return Look::DISABLED;
    if (_pressing) return Look::PRESSED;
    if (is_hovered()) return Look::HOVER;
    return Look::NORMAL;
}

std::shared_ptr<const StyleBox> Button::style_box() const {
    switch (look()) {
        case Look::DISABLED:
            return theme_value([](const Theme& t) { return t.button.disabled; });
        case Look::PRESSED:
            return theme_value([](const Theme& t) { return t.button.pressed; });
        case Look::HOVER:
            return theme_value([](const Theme& t) { return t.button.hover; });
        case Look::NORMAL:
            break;
    }
    return theme_value([](const Theme& t) { return t.button.normal; });
}

glm::vec4 Button::font_color() const {
    switch (look()) {
        case Look::DISABLED:
            return *theme_value([](const Theme& t) { return t.button.font_disabled_color; });
        case Look::PRESSED:
            return *theme_value([](const Theme& t) { return t.button.font_pressed_color; });
        case Look::HOVER:
            return *theme_value([](const Theme& t) { return t.button.font_hover_color; });
        case Look::NORMAL:
            break;
    }
    return *theme_value([](const Theme& t) { return t.button.font_color; });
}

// The button's own font wins, then the theme's button font, then the theme's default.
std::shared_ptr<Font> Button::font() const {
    if (font_override) return font_override;
    std::shared_ptr<Font> font = theme_value([](const Theme& t) { return t.button.font; });
    return font ? font : theme_default_font();
}

float Button::font_size() const {
    const float scale = theme_text_scale();
    // The text scale applies to an override too: 20 at scale 1.5 gives 30.
    if (font_size_override > 0) return static_cast<float>(font_size_override) * scale;
    const int size = theme_value([](const Theme& t) { return t.button.font_size; });
    return (size > 0 ? static_cast<float>(size) : theme_default_font_size()) * scale;
}

// Follows the look shown now, so the minimum can change with it if the looks' boxes differ in
// size.
glm::vec2 Button::_get_minimum_size() const {
    const glm::vec2 text = _text.measure(font(), theme_language(), font_size());
    const std::shared_ptr<const StyleBox> box = style_box();
    return text + (box ? box->minimum_size() : glm::vec2(0.0f));
}

void Button::_draw(Canvas& canvas, glm::vec2 size) {
    const std::shared_ptr<const StyleBox> box = style_box();
    const Rect2 whole{{}, size};
    Rect2 content = whole;
    if (box) {
        canvas.draw_style_box(*box, whole);
        content.position += glm::vec2(box->content_margin.left, box->content_margin.top);
        // Takes off what _get_minimum_size() added, so at the minimum size exactly the measured
        // text size is left.
        content.size -= box->minimum_size();
    }
    _text.draw(canvas, font(), theme_language(), font_size(), content, HorizontalAlignment::CENTER,
               VerticalAlignment::CENTER, font_color());
    if (!has_focus()) return;
    // Drawn last and over the whole button, not the content; a theme without a focus box draws
    // none.
    if (const auto focus = theme_value([](const Theme& t) { return t.button.focus; })) {
        canvas.draw_style_box(*focus, whole);
    }
}
