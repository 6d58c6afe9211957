#pragma once

#include "engine/render/Renderer.h"

// Draws nothing; everything but pixels works without it.
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(glm::ivec2 view_size = {1280, 720}) : _view_size(view_size) {}

    void render(SceneTree&, float) override {}
    glm::ivec2 view_size() const override { return _view_size; }
    std::optional<Image> capture() override { return std::nullopt; }

    // Kept, so what a scene asked for can be read back.
    void set_render_scale(float scale) override { _render_scale = scale; }
    void set_msaa_samples(int samples) override { _msaa_samples = samples; }
    float render_scale() const { return _render_scale; }
    int msaa_samples() const { return _msaa_samples; }

private:
    glm::ivec2 _view_size;
    float _render_scale = 1.0f;
    int _msaa_samples = 1;
};
