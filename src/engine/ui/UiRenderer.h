#pragma once

#include <cstddef>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/GlyphAtlas.h"

class SceneTree;

// Draws the UI in one batched pass over the frame: every visible control of the tree
// is laid out and drawn into a Canvas, and the canvas goes to the GPU as one vertex
// buffer, with one draw call per run of quads that share a texture (the glyph atlas
// is always bound beside it) and one per custom material. Blending is straight alpha
// in display colours, as the colours are given.
//
// Made and destroyed with a GL context current, like the 3D renderer, and installed
// as its overlay:
//     UiRenderer ui;
//     renderer.set_overlay([&](glm::ivec2 size) { ui.draw(tree, size); });
class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // False when the driver rejected the UI's program; nothing is drawn then.
    bool ready() const;
    const std::string& error() const { return _error; }
    // The first program the driver could not build, in one line: the UI's own (see
    // error()) or a custom material's, met when first drawn; empty while all build.
    const std::string& failure() const { return _error.empty() ? _failure : _error; }

    // Lays out and draws the tree's UI over the bound framebuffer of `size` pixels.
    void draw(SceneTree& tree, glm::ivec2 size);
    // Draws a canvas already built; `time` is what materials read as TIME.
    void draw(const Canvas& canvas, glm::ivec2 size, float time);

    struct Stats {
        int draw_calls = 0;
        std::size_t quads = 0;
    };
    const Stats& last_stats() const { return _stats; }

private:
    struct Gpu;

    GlyphAtlas _atlas;
    Canvas _canvas{_atlas};
    std::unique_ptr<Gpu> _gpu;
    std::string _error;
    std::string _failure;
    Stats _stats;
};
