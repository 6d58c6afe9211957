#pragma once

#include "engine/ui/Control.h"

// A control that places its visible child controls itself, each frame before they are
// drawn, overriding their anchors and offsets. Pointer events pass through it.
class Container : public Control {
public:
    explicit Container(std::string name) : Control(std::move(name)) {
        mouse_filter = MouseFilter::PASS;
    }

protected:
    // Calls `visit(child)` for each visible child control, in order.
    template <typename Visit>
    void for_each_visible_child(Visit visit) const {
        const std::vector<Control*>& controls = child_controls();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            Control& control = *controls[i];
            if (control.visible() && !control.is_queued_for_deletion()) visit(control);
        }
    }
    // The largest minimum size among the visible children.
    glm::vec2 largest_child_minimum() const;
};
