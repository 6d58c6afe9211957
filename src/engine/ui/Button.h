#pragma once

#include <string>
#include <string_view>

#include "engine/core/Signal.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextBlock.h"

// A control that the player presses with the left mouse button (or a finger, which
// the platform also reports as a marked mouse event). `pressed` fires on release over
// the button, so sliding off cancels a press. It shows one of four looks (normal,
// under the pointer, pressed, disabled) with its text centred inside the look's
// margins, and the focus look over it once a press has given it focus.
class Button : public Control {
public:
    enum class Look { NORMAL, HOVER, PRESSED, DISABLED };

    explicit Button(std::string name = "Button", std::string_view text = {});

    bool disabled = false;
    std::shared_ptr<Font> font_override;
    int font_size_override = 0;  // 0: the theme's

    void set_text(std::string_view text) { _text.set_text(text); }
    const std::string& text() const { return _text.text(); }

    // Held down now (its pressed look).
    bool is_pressing() const { return _pressing; }
    Look look() const;
    // The box and the text colour of the look it shows now.
    std::shared_ptr<const StyleBox> style_box() const;
    glm::vec4 font_color() const;
    std::shared_ptr<Font> font() const;
    float font_size() const;

    Signal<> pressed;

protected:
    void _gui_input(InputEvent& event) override;
    glm::vec2 _get_minimum_size() const override;
    void _draw(Canvas& canvas, glm::vec2 size) override;

private:
    mutable TextBlock _text;
    bool _pressing = false;
};
