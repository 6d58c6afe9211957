/*
 * Asks for the content's height up to a cap taken from the enclosing layer, and leaves the rest to
 * scrolling. Sorting records the granted height, from which the scroll range follows; wheel and
 * drag input move the offset inside that range, and sorting places the children at minus that
 * offset. Measuring, sorting and drawing each work out anew whether the bar is needed.
 */
#include "engine/ui/ScrollContainer.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/input/InputEventMouseWheel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayer.h"

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    // Presses that no child takes start a drag here.
    mouse_filter = MouseFilter::PASS;
}

float ScrollContainer::_content_height() const {
    float height = 0.0f;
    for_each_visible_child(
        [&](Control& child) { height = std::max(height, child.get_combined_minimum_size().y); });
    return height;
}

float ScrollContainer::_height_cap() const {
    // Climbs to the topmost control, whose parent is then tested for being a layer.
    const Control* root = this;
    while (const Control* above = root->parent_control())
        root = above;
    // Outside a layer there is no view to keep to.
    const auto* layer = dynamic_cast<const CanvasLayer*>(root->parent());
    if (!layer) return _content_height();
    // With a view 720 high, reserves of 100 and 40 and a text scale of 1.5, the cap is 720 - 100 -
    // 60 = 560.
    return std::max(0.0f, layer->size().y - view_reserve - text_reserve * theme_text_scale());
}

glm::vec2 ScrollContainer::_get_minimum_size() const {
    const glm::vec2 content = largest_child_minimum();
    const float cap = _height_cap();
    const float gutter = content.y > cap ? BAR_GAP + BAR_WIDTH : 0.0f;
    return {content.x + gutter, std::min(content.y, cap)};
}

float ScrollContainer::max_scroll() const {
    return std::max(0.0f, _content_height() - _height);
}

void ScrollContainer::set_scroll(float scroll) {
    _scroll = std::clamp(scroll, 0.0f, max_scroll());
}

void ScrollContainer::_sort_children(glm::vec2 size) {
    // Stored first, because set_scroll() clamps against max_scroll(), which reads it.
    _height = size.y;
    // A list that became shorter, or a room that grew, leaves no gap below.
    set_scroll(_scroll);
    // A child shorter than the room is stretched to fill it; a taller one gives up 16 pixels of
    // width to the gap and bar.
    const float content = std::max(_content_height(), size.y);
    const float width = content > size.y ? size.x - BAR_GAP - BAR_WIDTH : size.x;
    for_each_visible_child([&](Control& child) {
        place_child(child, {{0.0f, -_scroll}, {width, content}}, SIZE_FILL, SIZE_FILL);
    });
}

void ScrollContainer::_draw(Canvas& canvas, glm::vec2 size) {
    const float content = _content_height();
    if (content <= size.y) return;
    const Rect2 track{{size.x - BAR_WIDTH, 0.0f}, {BAR_WIDTH, size.y}};
    // A view 200 high onto 800 of content gives a thumb of 50 and leaves 150 to travel; halfway
    // through the scroll range it sits at 75.
    const float thumb_height = std::max(BAR_WIDTH * 4.0f, size.y * size.y / content);
    const float travel = size.y - thumb_height;
    const float at = max_scroll() > 0.0f ? travel * _scroll / max_scroll() : 0.0f;
    if (const auto box = theme_value([](const Theme& t) { return t.slider.slider; }))
        canvas.draw_style_box(*box, track);
    if (const auto box = theme_value([](const Theme& t) { return t.slider.grabber_area; }))
        canvas.draw_style_box(*box, {{track.position.x, at}, {BAR_WIDTH, thumb_height}});
}

void ScrollContainer::_gui_input(InputEvent& event) {
    if (const auto* wheel = event.as<InputEventMouseWheel>()) {
        if (max_scroll() <= 0.0f) return;
        set_scroll(_scroll - wheel->notches * WHEEL_STEP);
        event.handled = true;
        return;
    }
    if (const auto* button = event.as<InputEventMouseButton>()) {
        if (button->button_index != InputEventMouseButton::LEFT) return;
        event.handled = true;
        _dragging = button->pressed;
        _drag_from = button->position.y;
        _scroll_from = _scroll;
        return;
    }
    if (const auto* motion = event.as<InputEventMouseMotion>(); motion && _dragging) {
        event.handled = true;
        // Measured from the press, not from the last motion: pressing at 200 with a scroll of 30
        // and moving to 150 gives 80.
        set_scroll(_scroll_from + _drag_from - motion->position.y);
    }
}
