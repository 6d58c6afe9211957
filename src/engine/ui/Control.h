#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/ui/Rect2.h"

class InputEvent;

// A rectangle of the UI. Its edges are anchored to shares of its parent control's
// rectangle (or of the visible view, for a control whose parent is no control) and
// moved from there by offsets in pixels. Pointer events over it reach its
// _gui_input according to its mouse filter.
class Control : public Node {
public:
    enum class MouseFilter {
        STOP,    // takes every pointer event over it
        PASS,    // sees the event, then its parent controls do; not taken unless one stops it
        IGNORE,  // invisible to the pointer; what lies below gets the event
    };
    enum class LayoutPreset { TOP_LEFT, FULL_RECT };

    explicit Control(std::string name = "Control") : Node(std::move(name)) {}

    float anchor_left = 0.0f;
    float anchor_top = 0.0f;
    float anchor_right = 0.0f;
    float anchor_bottom = 0.0f;
    float offset_left = 0.0f;
    float offset_top = 0.0f;
    float offset_right = 0.0f;
    float offset_bottom = 0.0f;
    MouseFilter mouse_filter = MouseFilter::STOP;

    // FULL_RECT anchors all four edges to the parent's with zero offsets; TOP_LEFT
    // anchors them to its top-left corner and keeps the current size.
    void set_anchors_and_offsets_preset(LayoutPreset preset);
    // Moves and sizes the control through its offsets, relative to where its anchors
    // put its corners.
    void set_position(const glm::vec2& position);
    void set_size(const glm::vec2& size);

    bool visible() const { return _visible; }
    void set_visible(bool visible) { _visible = visible; }
    void show() { _visible = true; }
    void hide() { _visible = false; }
    // Visible, and so is every control above it.
    bool is_visible_in_tree() const;

    // The rectangle in pixels of the visible view.
    Rect2 get_global_rect() const;
    glm::vec2 get_size() const { return get_global_rect().size; }
    bool has_point(const glm::vec2& global_point) const {
        return get_global_rect().has_point(global_point);
    }

    // The parent when it is a control; a control under any other node is a root of
    // its own UI and lies in the visible view.
    Control* parent_control() const;

protected:
    friend class Gui;
    // A pointer event over the control (or one it captured). Mark it handled to take
    // it whatever the mouse filter says.
    virtual void _gui_input(InputEvent& /*event*/) {}

private:
    bool _visible = true;
};
