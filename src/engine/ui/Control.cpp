/*
 * Works out rectangles on demand instead of storing them: get_global_rect climbs to the root
 * control, takes the layer's or window's view there, and applies anchors, offsets and minimum size
 * at each level on the way back. Containers feed the same path, since place_child only writes a
 * child's anchors and offsets. The links between parent and child controls are refreshed in
 * _parent_changed, and visibility, rectangles and theme look-ups climb through them.
 */
#include "engine/ui/Control.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/Font.h"

void Control::set_anchors_and_offsets_preset(LayoutPreset preset) {
    switch (preset) {
        case LayoutPreset::FULL_RECT:
            anchor_left = anchor_top = 0.0f;
            anchor_right = anchor_bottom = 1.0f;
            offset_left = offset_top = offset_right = offset_bottom = 0.0f;
            return;
        case LayoutPreset::TOP_LEFT: {
            // Read before the anchors change, because the size is computed from them.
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
    // This is the distance between the offsets, not the size on screen, so a control stretched by
    // its anchors stays stretched after the move.
    const float width = offset_right - offset_left;
    const float height = offset_bottom - offset_top;
    offset_left = position.x;
    offset_top = position.y;
    offset_right = position.x + width;
    offset_bottom = position.y + height;
}

void Control::set_size(const glm::vec2& size) {
    // The anchors' own span comes on top: with anchors 0 and 1 in a parent 800 wide, a size of 100
    // gives a width of 900.
    offset_right = offset_left + size.x;
    offset_bottom = offset_top + size.y;
}

bool Control::is_visible_in_tree() const {
    const Control* control = this;
    for (; control; control = control->parent_control()) {
        if (!control->_visible) return false;
        // Stops on the root control instead of running to null, as its parent is needed below to
        // find the layer.
        if (!control->parent_control()) break;
    }
    const auto* layer = dynamic_cast<const CanvasLayer*>(control->parent());
    return !layer || layer->visible();
}

Control::~Control() {
    // The node destroys the children after this part of it: they have no parent control
    // by then.
    for (Control* child : _child_controls)
        child->_parent_control = nullptr;
}

void Control::_parent_changed() {
    // The member still holds the old parent here, so the control leaves that list before the new
    // parent is looked up.
    if (_parent_control) std::erase(_parent_control->_child_controls, this);
    _parent_control = dynamic_cast<Control*>(parent());
    // Children are only ever appended, so this keeps their order.
    if (_parent_control) _parent_control->_child_controls.push_back(this);
}

Control* Control::find_unique(std::string_view name) const {
    for (std::size_t i = 0; i < child_count(); ++i) {
        auto* control = dynamic_cast<Control*>(child(i));
        if (!control) continue;
        // Depth first: a match is returned before its own subtree is searched, and the control the
        // search starts from is never tested. A child that is not a control ends the search down
        // that branch.
        if (control->unique_name && control->name() == name) return control;
        if (Control* found = control->find_unique(name)) return found;
    }
    return nullptr;
}

glm::vec2 Control::get_combined_minimum_size() const {
    return glm::max(custom_minimum_size, _get_minimum_size());
}

Rect2 Control::get_global_rect() const {
    const Control* above = parent_control();
    return _rect_in(above ? above->get_global_rect() : _root_rect());
}

Rect2 Control::_root_rect() const {
    if (const auto* layer = dynamic_cast<const CanvasLayer*>(parent())) return {{}, layer->size()};
    if (const SceneTree* scene = tree()) return {{}, scene->input().view_size()};
    return {};
}

namespace {

// Grows [begin, end) to `minimum` from the side `grow` names.
void grow_span(float& begin, float& end, float minimum, Control::Grow grow) {
    // For a span of 10 to 30 and a minimum of 50, 30 is missing: END gives 10 to 60, BEGIN -20 to
    // 30, BOTH -5 to 45.
    const float missing = minimum - (end - begin);
    if (missing <= 0.0f) return;
    switch (grow) {
        case Control::Grow::END:
            end += missing;
            return;
        case Control::Grow::BEGIN:
            begin -= missing;
            return;
        case Control::Grow::BOTH:
            begin -= missing * 0.5f;
            end += missing * 0.5f;
            return;
    }
}

}  // namespace

Rect2 Control::_rect_in(const Rect2& parent) const {
    float left = parent.position.x + anchor_left * parent.size.x + offset_left;
    float top = parent.position.y + anchor_top * parent.size.y + offset_top;
    float right = parent.position.x + anchor_right * parent.size.x + offset_right;
    float bottom = parent.position.y + anchor_bottom * parent.size.y + offset_bottom;
    const glm::vec2 minimum = get_combined_minimum_size();
    grow_span(left, right, minimum.x, grow_horizontal);
    grow_span(top, bottom, minimum.y, grow_vertical);
    return {{left, top}, {right - left, bottom - top}};
}

void Control::place_child(Control& child, const Rect2& rect, int horizontal_flags,
                          int vertical_flags) {
    const glm::vec2 minimum = child.get_combined_minimum_size();
    const auto place = [](int flags, float start, float room, float minimum, float& begin,
                          float& end) {
        // With start 0, room 100 and minimum 40, the centre flag gives 30 to 70 and the end flag
        // 60 to 100. A minimum larger than the room is kept, so the child then overflows.
        float size = (flags & SIZE_FILL) ? std::max(room, minimum) : minimum;
        float at = start;
        if (!(flags & SIZE_FILL)) {
            if (flags & SIZE_SHRINK_CENTER) at += (room - size) * 0.5f;
            if (flags & SIZE_SHRINK_END) at += room - size;
        }
        begin = at;
        end = at + size;
    };
    // With all anchors at zero the offsets count from the container's top-left corner, so the
    // child's rectangle no longer depends on the container's size.
    child.anchor_left = child.anchor_top = child.anchor_right = child.anchor_bottom = 0.0f;
    place(horizontal_flags, rect.position.x, rect.size.x, minimum.x, child.offset_left,
          child.offset_right);
    place(vertical_flags, rect.position.y, rect.size.y, minimum.y, child.offset_top,
          child.offset_bottom);
}

std::shared_ptr<Font> Control::theme_default_font() const {
    std::shared_ptr<Font> font = theme_value([](const Theme& t) { return t.default_font; });
    return font ? font : Font::toolkit_default();
}

float Control::theme_default_font_size() const {
    return static_cast<float>(theme_value([](const Theme& t) { return t.default_font_size; }));
}

float Control::theme_text_scale() const {
    const float scale = theme_value([](const Theme& t) { return t.text_scale; });
    return scale > 0.0f ? scale : 1.0f;
}

std::string_view Control::theme_language() const {
    // The view borrows the theme's text and must not outlive it.
    return theme_value([](const Theme& t) { return std::string_view(t.language); });
}
