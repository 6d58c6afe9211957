/*
 * Opens a window, draws a scene tree through the GL renderer with the UI as its overlay, and reads
 * frames back as images to compare or save. Setup problems collect in _error, and draw then
 * returns an empty image.
 */
#include "support/UiWindow.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/ui/UiRenderer.h"

// When the window fails to open, both renderers stay null, so check ok() before calling ui().
UiWindow::UiWindow(SceneTree& tree, glm::ivec2 size) : _tree(tree) {
    WindowOptions options;
    options.size = size;
    options.resizable = false;
    options.vsync = false;
    _window = Window::open(options, _error);
    if (!_window) return;
    _renderer = std::make_unique<GLRenderer>(*_window);
    if (!_renderer->ready()) _error = _renderer->error();
    _ui = std::make_unique<UiRenderer>();
    if (!_ui->ready()) _error = _ui->error();
    _tree.input().set_view_size(glm::vec2(_window->drawable_size()));
    _renderer->set_overlay([this](glm::ivec2 frame) { _ui->draw(_tree, frame); });
}

// The renderers go before the window they were built on.
UiWindow::~UiWindow() {
    _ui.reset();
    _renderer.reset();
    _window.reset();
}

Image UiWindow::draw() {
    if (!ok()) return {};
    _renderer->render(_tree, 0.0f);
    _window->swap();
    return _renderer->capture().value_or(Image{});
}

glm::ivec4 UiWindow::pixel(const Image& image, int x, int y) {
    // Four bytes per pixel, row by row: in an image 100 wide, pixel (5, 2) starts at byte 820. The
    // coordinates must lie inside the image.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// Alpha is ignored, and a difference equal to the threshold does not count: at 10, a channel must
// differ by 11.
std::vector<bool> UiWindow::changed(const Image& before, const Image& after, int threshold) {
    std::vector<bool> mask(static_cast<std::size_t>(before.width) * before.height);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        int most = 0;
        for (int c = 0; c < 3; ++c)
            most = std::max(most, std::abs(before.rgba[i * 4 + c] - after.rgba[i * 4 + c]));
        mask[i] = most > threshold;
    }
    return mask;
}

std::string UiWindow::save(const Image& image, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ZARVEL_BUILD_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".png")).string();
    image.save_png(path);
    return path;
}
