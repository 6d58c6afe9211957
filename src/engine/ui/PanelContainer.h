#pragma once

#include <memory>

#include "engine/ui/Container.h"

// Draws one styled box behind its children, which it holds inside the box's content
// margins.
class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = "PanelContainer") : Container(std::move(name)) {
        mouse_filter = MouseFilter::STOP;
    }

    // Unset: the theme's panel-container box.
    std::shared_ptr<const StyleBox> style_override;

    std::shared_ptr<const StyleBox> style_box() const;

protected:
    glm::vec2 _get_minimum_size() const override;
    void _sort_children(glm::vec2 size) override;
    void _draw(Canvas& canvas, glm::vec2 size) override;
};
