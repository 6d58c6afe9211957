#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "engine/render/Image.h"

class SceneTree;

// Draws the scene tree's 3D world through its current camera, then the UI. The GL
// renderer and the null renderer (headless) share this interface.
class Renderer {
public:
    virtual ~Renderer() = default;

    // `fraction` is the share of a tick since the last one: 3D nodes are drawn
    // between their previous and current global transforms.
    virtual void render(SceneTree& tree, float fraction) = 0;
    // Pixels of the visible view.
    virtual glm::ivec2 view_size() const = 0;
    // The last frame drawn; none when nothing is drawn (headless).
    virtual std::optional<Image> capture() = 0;
    // The first thing the graphics driver could not do (build a program, render a
    // target), in one line; empty while all is well. Drawing goes on without it.
    virtual std::string failure() const { return {}; }

    // Quality settings of the 3D view (a renderer that draws nothing ignores them):
    // the share of the resolution it is drawn at, and samples per pixel (1: off).
    virtual void set_render_scale(float /*scale*/) {}
    virtual void set_msaa_samples(int /*samples*/) {}
};
