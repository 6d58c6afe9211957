#pragma once

#include <cstdint>
#include <string_view>

// One triangle that covers the viewport, for full-screen passes. Its vertex stage
// (VERTEX_SOURCE) needs no buffers and hands `v_uv` (0..1 over the screen) on.
class FullScreenTriangle {
public:
    static const std::string_view VERTEX_SOURCE;

    FullScreenTriangle();
    ~FullScreenTriangle();
    FullScreenTriangle(const FullScreenTriangle&) = delete;
    FullScreenTriangle& operator=(const FullScreenTriangle&) = delete;

    void draw() const;

private:
    std::uint32_t _vertex_array = 0;  // core profiles draw nothing without one
};
