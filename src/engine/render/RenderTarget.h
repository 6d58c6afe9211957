#pragma once

#include <cstdint>
#include <glm/glm.hpp>

struct Image;

// An offscreen colour buffer, with depth on request and optionally multisampled. A
// frame drawn off the window can be post-processed and read back after the window
// has swapped.
class RenderTarget {
public:
    // RGB11F: packed 11/11/10-bit floats without alpha, half the bytes of RGBA16F.
    enum class Format { RGBA8, RGBA16F, RGB11F };

    RenderTarget(Format format, bool depth, int samples = 1);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)creates the buffers when the size or sample count changes; a size below 1
    // counts as 1. Falls back to RGBA8 and to one sample where the driver cannot
    // render the format asked for.
    void ensure(glm::ivec2 size, int samples);
    void ensure(glm::ivec2 size) { ensure(size, _samples); }
    glm::ivec2 size() const { return _size; }
    int samples() const { return _samples; }
    Format format() const { return _format; }

    void bind() const;
    // The colour texture; 0 when multisampled (resolve into another target first).
    std::uint32_t texture() const { return _texture; }
    // Copies (and, when multisampled, resolves) the colour into `other`.
    void resolve_into(const RenderTarget& other) const;
    // The pixels, top row first, alpha 255 (single-sample RGBA8 targets only).
    Image read_pixels() const;

private:
    bool _create();
    void _release();

    Format _format;
    const Format _wanted_format;
    const bool _depth;
    int _samples;
    glm::ivec2 _size{0};
    std::uint32_t _framebuffer = 0;
    std::uint32_t _texture = 0;
    std::uint32_t _color_buffer = 0;  // multisampled colour
    std::uint32_t _depth_buffer = 0;
};
