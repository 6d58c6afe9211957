/*
 * Uses one style box, the override or else the theme's, for measuring, placing and drawing, so the
 * room asked for matches the inset the children get.
 */
#include "engine/ui/PanelContainer.h"

#include "engine/ui/Canvas.h"

std::shared_ptr<const StyleBox> PanelContainer::style_box() const {
    if (style_override) return style_override;
    return theme_value([](const Theme& t) { return t.panel_container.panel; });
}

glm::vec2 PanelContainer::_get_minimum_size() const {
    const auto box = style_box();
    return largest_child_minimum() + (box ? box->minimum_size() : glm::vec2(0.0f));
}

void PanelContainer::_sort_children(glm::vec2 size) {
    const auto box = style_box();
    Rect2 inside{{}, size};
    if (box) {
        inside.position = {box->content_margin.left, box->content_margin.top};
        // A non-empty box takes both margins of an axis off: left 8 and right 4 leave 88 of 100.
        inside.size -= box->minimum_size();
    }
    for_each_visible_child([&](Control& child) { fit_child_in_rect(child, inside); });
}

void PanelContainer::_draw(Canvas& canvas, glm::vec2 size) {
    if (const auto box = style_box()) canvas.draw_style_box(*box, {{}, size});
}
