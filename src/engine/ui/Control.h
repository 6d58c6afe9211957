#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Rect2.h"
#include "engine/ui/Theme.h"

class Canvas;
class Font;
class InputEvent;

// A rectangle of the UI. Its edges are anchored to shares of its parent control's
// rectangle (of its layer's view, for a control right under a CanvasLayer; of the
// visible view in pixels, under any other node) and moved from there by offsets in
// UI pixels; a container parent places it instead. It is never smaller than its
// minimum size, growing from the edge its grow direction names. Pointer events over it
// reach its _gui_input according to its mouse filter. Its drawing, and its children's,
// is tinted by `modulate`; its own only by `self_modulate`. It takes its look from the
// nearest theme among itself and its parent controls.
class Control : public Node {
public:
    enum class MouseFilter {
        STOP,    // takes every pointer event over it
        PASS,    // sees the event, then its parent controls do; not taken unless one stops it
        IGNORE,  // invisible to the pointer; what lies below gets the event
    };
    enum class LayoutPreset { TOP_LEFT, FULL_RECT };
    // Which edge moves when the control must grow to its minimum size.
    enum class Grow { BEGIN, END, BOTH };
    // How a container parent sizes the control along one axis: FILL takes the space it
    // is given; without it the control keeps its minimum size at the start, the centre
    // or the end. EXPAND asks a stack for a share of its spare room.
    enum SizeFlags : int {
        SIZE_SHRINK_BEGIN = 0,
        SIZE_FILL = 1,
        SIZE_EXPAND = 2,
        SIZE_SHRINK_CENTER = 4,
        SIZE_SHRINK_END = 8,
    };
    enum class FocusMode { NONE, CLICK };

    explicit Control(std::string name = "Control") : Node(std::move(name)) {}
    ~Control() override;

    float anchor_left = 0.0f;
    float anchor_top = 0.0f;
    float anchor_right = 0.0f;
    float anchor_bottom = 0.0f;
    float offset_left = 0.0f;
    float offset_top = 0.0f;
    float offset_right = 0.0f;
    float offset_bottom = 0.0f;
    Grow grow_horizontal = Grow::END;
    Grow grow_vertical = Grow::END;
    int size_flags_horizontal = SIZE_FILL;
    int size_flags_vertical = SIZE_FILL;
    float stretch_ratio = 1.0f;
    glm::vec2 custom_minimum_size{0.0f};
    MouseFilter mouse_filter = MouseFilter::STOP;
    FocusMode focus_mode = FocusMode::NONE;
    glm::vec4 modulate{1.0f};
    glm::vec4 self_modulate{1.0f};
    std::shared_ptr<const Theme> theme;
    // Found by find_unique from any control above it, wherever it lies.
    bool unique_name = false;

    // FULL_RECT anchors all four edges to the parent's with zero offsets; TOP_LEFT
    // anchors them to its top-left corner and keeps the current size.
    void set_anchors_and_offsets_preset(LayoutPreset preset);
    // Moves and sizes the control through its offsets, relative to where its anchors
    // put its corners.
    void set_position(const glm::vec2& position);
    void set_size(const glm::vec2& size);

    bool visible() const { return _visible; }
    void set_visible(bool visible) {
        if (visible == _visible) return;
        _visible = visible;
        _visibility_changed();
    }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible, and so is every control above it and its layer.
    bool is_visible_in_tree() const;

    // The rectangle in UI pixels of its layer's view.
    Rect2 get_global_rect() const;
    glm::vec2 get_size() const { return get_global_rect().size; }
    bool has_point(const glm::vec2& global_point) const {
        return get_global_rect().has_point(global_point);
    }
    // The larger of custom_minimum_size and what its content needs.
    glm::vec2 get_combined_minimum_size() const;

    // The parent when it is a control; a control under any other node is a root of
    // its own UI.
    Control* parent_control() const { return _parent_control; }
    // Its children that are controls, in the order of its children.
    const std::vector<Control*>& child_controls() const { return _child_controls; }
    // The descendant control marked unique_name with this name, or null.
    Control* find_unique(std::string_view name) const;

    bool is_hovered() const { return _hovered; }
    bool has_focus() const { return _focused; }

    // The first value `get` finds set in the themes of this control and its parent
    // controls, else the toolkit's own.
    template <typename Get>
    auto theme_value(Get get) const {
        for (const Control* control = this; control; control = control->parent_control()) {
            if (!control->theme) continue;
            auto value = get(*control->theme);
            if (_is_set(value)) return value;
        }
        return get(Theme::toolkit());
    }
    // The theme's default font and size, and the language text is shaped for.
    std::shared_ptr<Font> theme_default_font() const;
    float theme_default_font_size() const;
    // What the nearest theme that sets it multiplies font sizes by (1 when none does).
    float theme_text_scale() const;
    std::string_view theme_language() const;

protected:
    friend class Canvas;
    friend class Gui;

    // A pointer event over the control (or one it captured), its position in UI pixels
    // of the layer. Mark it handled to take it whatever the mouse filter says.
    virtual void _gui_input(InputEvent& /*event*/) {}
    // What the content needs, without custom_minimum_size.
    virtual glm::vec2 _get_minimum_size() const { return glm::vec2(0.0f); }
    // Draws the control itself into `canvas`, in its own UI pixels from (0, 0) to `size`.
    virtual void _draw(Canvas& /*canvas*/, glm::vec2 /*size*/) {}
    // A container places its children here, each frame, before they are drawn.
    virtual void _sort_children(glm::vec2 /*size*/) {}
    // The control was shown or hidden (by its own visibility, not a parent's).
    virtual void _visibility_changed() {}
    // Its children are drawn, and heard by the pointer, only inside its rectangle.
    virtual bool _clips_contents() const { return false; }
    void _parent_changed() override;
    // Places `child` at `rect` (in this control's coordinates), as its size flags say.
    static void fit_child_in_rect(Control& child, const Rect2& rect) {
        place_child(child, rect, child.size_flags_horizontal, child.size_flags_vertical);
    }
    // The same with the size flags given.
    static void place_child(Control& child, const Rect2& rect, int horizontal_flags,
                            int vertical_flags);

private:
    template <typename T>
    static bool _is_set(const T& value) {
        if constexpr (requires { value.has_value(); }) {
            return value.has_value();
        } else if constexpr (requires { value.empty(); }) {
            return !value.empty();
        } else if constexpr (requires { value == nullptr; }) {
            return value != nullptr;
        } else {
            return value != 0;
        }
    }

    // This control's rectangle within `parent`, grown to its minimum size.
    Rect2 _rect_in(const Rect2& parent) const;
    Rect2 _root_rect() const;

    // Both kept as children come and go: the layout and every theme look-up walk them
    // each frame. A child control is only destroyed with its parent or after leaving it.
    Control* _parent_control = nullptr;
    std::vector<Control*> _child_controls;
    bool _visible = true;
    bool _hovered = false;
    bool _focused = false;
};
