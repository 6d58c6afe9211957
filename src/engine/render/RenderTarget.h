#pragma once

#include <cstdint>
#include <glm/glm.hpp>

struct Image;

// The offscreen colour and depth buffers that a frame is drawn into. Keeping the
// frame off the window lets it be read back after the window has swapped.
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)creates the buffers when the size changes; a size below 1 counts as 1.
    void ensure_size(glm::ivec2 size);
    glm::ivec2 size() const { return _size; }

    void bind() const;
    // Copies the frame to the window's back buffer, scaled to `window_size`.
    void blit_to_window(glm::ivec2 window_size) const;
    // The frame's pixels, top row first.
    Image read_pixels() const;

private:
    void _release();

    glm::ivec2 _size{0};
    std::uint32_t _framebuffer = 0;
    std::uint32_t _color = 0;
    std::uint32_t _depth = 0;
};
