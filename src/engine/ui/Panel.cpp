/*
 * Draws the override box if one is set, else the theme's, and nothing when both are null.
 */
#include "engine/ui/Panel.h"

#include "engine/ui/Canvas.h"

std::shared_ptr<const StyleBox> Panel::style_box() const {
    if (style_override) return style_override;
    return theme_value([](const Theme& t) { return t.panel.panel; });
}

void Panel::_draw(Canvas& canvas, glm::vec2 size) {
    if (const auto box = style_box()) canvas.draw_style_box(*box, {{}, size});
}
