#pragma once

#include "engine/render/Renderer.h"

// Draws nothing; everything but pixels works without it.
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(glm::ivec2 view_size = {1280, 720}) : _view_size(view_size) {}

    void render(SceneTree&, float) override {}
    glm::ivec2 view_size() const override { return _view_size; }
    std::optional<Image> capture() override { return std::nullopt; }

private:
    glm::ivec2 _view_size;
};
