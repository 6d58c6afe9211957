#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Node.h"

// A layer of UI drawn over the 3D view. Its controls are laid out in UI pixels on a
// view whose shorter side is REFERENCE_SHORT_SIDE long, scaled up or down to the
// window, so one layout fits a landscape desktop window and a portrait phone alike:
// 1280 x 720 is 1280 x 720 UI pixels, 1080 x 1920 is 720 x 1280.
class CanvasLayer : public Node {
public:
    static constexpr float REFERENCE_SHORT_SIDE = 720.0f;

    explicit CanvasLayer(std::string name = "CanvasLayer") : Node(std::move(name)) {}

    bool visible() const { return _visible; }
    void set_visible(bool visible) { _visible = visible; }

    // Window pixels per UI pixel, for a view of `view_pixels`.
    static float scale_for(glm::vec2 view_pixels);
    float scale() const;
    // The view in UI pixels.
    glm::vec2 size() const;

private:
    glm::vec2 _view_pixels() const;

    bool _visible = true;
};
