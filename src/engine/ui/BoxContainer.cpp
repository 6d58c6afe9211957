/*
 * Measures and lays out a stack along one axis, with the same code for both directions: `axis`
 * picks x or y of a vector and `1 - axis` the other. Measuring and layout count the same visible
 * children and gaps, so a box at its minimum size has no spare room.
 */
#include "engine/ui/BoxContainer.h"

#include <algorithm>

float BoxContainer::get_separation() const {
    if (separation) return *separation;
    return *theme_value([](const Theme& t) { return t.box.separation; });
}

glm::vec2 BoxContainer::_get_minimum_size() const {
    const int axis = _vertical ? 1 : 0;
    glm::vec2 total(0.0f);
    int count = 0;
    for_each_visible_child([&](Control& child) {
        const glm::vec2 minimum = child.get_combined_minimum_size();
        total[axis] += minimum[axis];
        total[1 - axis] = std::max(total[1 - axis], minimum[1 - axis]);
        ++count;
    });
    // Three children have two gaps; without the test an empty box would get a negative length.
    if (count > 1) total[axis] += get_separation() * static_cast<float>(count - 1);
    return total;
}

void BoxContainer::_sort_children(glm::vec2 size) {
    const int axis = _vertical ? 1 : 0;
    const float gap = get_separation();
    float needed = 0.0f, ratios = 0.0f;
    int count = 0;
    for_each_visible_child([&](Control& child) {
        needed += child.get_combined_minimum_size()[axis];
        const int flags = _vertical ? child.size_flags_vertical : child.size_flags_horizontal;
        // A negative ratio counts as zero. If the sum stays zero, no child grows and the alignment
        // applies.
        if (flags & SIZE_EXPAND) ratios += std::max(child.stretch_ratio, 0.0f);
        ++count;
    });
    if (count == 0) return;
    needed += gap * static_cast<float>(count - 1);
    // In a box that is too short the children keep their minimum lengths and run past its end.
    const float spare = std::max(size[axis] - needed, 0.0f);
    float at = 0.0f;
    if (ratios <= 0.0f && alignment == Alignment::CENTER) at = spare * 0.5f;
    if (ratios <= 0.0f && alignment == Alignment::END) at = spare;
    for_each_visible_child([&](Control& child) {
        const int flags = _vertical ? child.size_flags_vertical : child.size_flags_horizontal;
        float length = child.get_combined_minimum_size()[axis];
        if ((flags & SIZE_EXPAND) && ratios > 0.0f) {
            // Length 100, minimums 20 and 30, gap 10: 40 to spare. Ratios 1 and 3 give lengths 30
            // and 60, at 0 and 40.
            length += spare * std::max(child.stretch_ratio, 0.0f) / ratios;
        }
        Rect2 slot;
        slot.position[axis] = at;
        slot.size[axis] = length;
        slot.size[1 - axis] = size[1 - axis];
        // Along the stack the child fills its slot; across it, its flags say.
        if (_vertical) {
            place_child(child, slot, child.size_flags_horizontal, SIZE_FILL);
        } else {
            place_child(child, slot, SIZE_FILL, child.size_flags_vertical);
        }
        at += length + gap;
    });
}
