/*
 * Adds the margins to the largest child's minimum when measuring and takes them off again when
 * sorting, where each visible child gets the same inset rectangle.
 */
#include "engine/ui/MarginContainer.h"

Sides MarginContainer::get_margins() const {
    if (margins) return *margins;
    return *theme_value([](const Theme& t) { return t.margin.margins; });
}

glm::vec2 MarginContainer::_get_minimum_size() const {
    return largest_child_minimum() + get_margins().total();
}

void MarginContainer::_sort_children(glm::vec2 size) {
    const Sides sides = get_margins();
    const Rect2 inside{{sides.left, sides.top}, size - sides.total()};
    for_each_visible_child([&](Control& child) { fit_child_in_rect(child, inside); });
}
