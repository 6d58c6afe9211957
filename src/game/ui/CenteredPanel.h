#pragma once

#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/ui/Control.h"

class Button;
class Label;
class VBoxContainer;

// The build that the pause and result panels share: over the whole screen, a dim
// layer that takes every press no button takes, and in the centre a themed panel of a
// minimum width holding a stack of titles, lines and buttons, 20 apart.
class CenteredPanel : public Control {
protected:
    CenteredPanel(std::string name, glm::vec4 dim_color, float min_width);

    // Centred, in the bold font at 54 in the neon colour.
    Label& add_title(std::string_view text);
    // A centred line; without a size or colour, the theme's.
    Label& add_line(int font_size, const glm::vec4* color = nullptr);
    // 300 x 64, centred at its own width; a press plays "click", then emits `event`.
    Button& add_button(std::string_view text, Signal<>& event);

private:
    VBoxContainer* _stack = nullptr;
    std::vector<Signal<>::Connection> _connections;
};
