#pragma once

#include <memory>

#include "engine/ui/Control.h"

// A styled box over its rectangle; its children keep their own anchors.
class Panel : public Control {
public:
    explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}

    // Unset: the theme's panel box.
    std::shared_ptr<const StyleBox> style_override;

    std::shared_ptr<const StyleBox> style_box() const;

protected:
    void _draw(Canvas& canvas, glm::vec2 size) override;
};
