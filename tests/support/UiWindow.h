#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Image.h"

class GLRenderer;
class SceneTree;
class UiRenderer;
class Window;

// A real window of a given size whose frames show a scene tree's UI over the 3D view,
// drawn by the GL renderer and the UI renderer as the game draws them. For windowed
// tests under Xvfb.
class UiWindow {
public:
    UiWindow(SceneTree& tree, glm::ivec2 size);
    ~UiWindow();
    UiWindow(const UiWindow&) = delete;
    UiWindow& operator=(const UiWindow&) = delete;

    // Empty when the window could not open or the renderers are not ready.
    const std::string& error() const { return _error; }
    bool ok() const { return _error.empty(); }

    // Draws one frame and reads it back.
    Image draw();
    UiRenderer& ui() { return *_ui; }

    // The image's pixel, as 0..255 channels.
    static glm::ivec4 pixel(const Image& image, int x, int y);
    // The pixels where two images of one size differ in some colour channel by more than
    // `threshold` (0..255), row by row.
    static std::vector<bool> changed(const Image& before, const Image& after, int threshold);
    // Writes the image to build/test-output/NAME.png and returns the path.
    static std::string save(const Image& image, const std::string& name);

private:
    SceneTree& _tree;
    std::string _error;
    std::unique_ptr<Window> _window;
    std::unique_ptr<GLRenderer> _renderer;
    std::unique_ptr<UiRenderer> _ui;
};
