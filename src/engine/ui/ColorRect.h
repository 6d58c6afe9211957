#pragma once

#include <memory>

#include "engine/ui/Control.h"

class CanvasMaterial;

// A rectangle of one colour, or, with a material, drawn by the material's program.
class ColorRect : public Control {
public:
    explicit ColorRect(std::string name = "ColorRect", glm::vec4 color = glm::vec4(1.0f))
        : Control(std::move(name)), color(color) {}

    glm::vec4 color;
    std::shared_ptr<CanvasMaterial> material;

protected:
    void _draw(Canvas& canvas, glm::vec2 size) override;
};
