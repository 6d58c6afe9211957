#include "engine/ui/Control.h"

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"

void Control::set_anchors_and_offsets_preset(LayoutPreset preset) {
    switch (preset) {
        case LayoutPreset::FULL_RECT:
            anchor_left = anchor_top = 0.0f;
            anchor_right = anchor_bottom = 1.0f;
            offset_left = offset_top = offset_right = offset_bottom = 0.0f;
            return;
        case LayoutPreset::TOP_LEFT: {
            const glm::vec2 size = get_size();
            anchor_left = anchor_top = anchor_right = anchor_bottom = 0.0f;
            offset_left = offset_top = 0.0f;
            offset_right = size.x;
            offset_bottom = size.y;
            return;
        }
    }
}

void Control::set_position(const glm::vec2& position) {
    const float width = offset_right - offset_left;
    const float height = offset_bottom - offset_top;
    offset_left = position.x;
    offset_top = position.y;
    offset_right = position.x + width;
    offset_bottom = position.y + height;
}

void Control::set_size(const glm::vec2& size) {
    offset_right = offset_left + size.x;
    offset_bottom = offset_top + size.y;
}

bool Control::is_visible_in_tree() const {
    for (const Control* control = this; control; control = control->parent_control()) {
        if (!control->_visible) return false;
    }
    return true;
}

Control* Control::parent_control() const {
    return dynamic_cast<Control*>(parent());
}

Rect2 Control::get_global_rect() const {
    Rect2 parent_rect;
    if (const Control* above = parent_control()) {
        parent_rect = above->get_global_rect();
    } else if (const SceneTree* scene = tree()) {
        parent_rect.size = scene->input().view_size();
    }
    const glm::vec2 top_left = parent_rect.position +
                               glm::vec2(anchor_left, anchor_top) * parent_rect.size +
                               glm::vec2(offset_left, offset_top);
    const glm::vec2 bottom_right = parent_rect.position +
                                   glm::vec2(anchor_right, anchor_bottom) * parent_rect.size +
                                   glm::vec2(offset_right, offset_bottom);
    return {top_left, bottom_right - top_left};
}
