#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

// Widths on the four sides of a box, in UI pixels.
struct Sides {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    static Sides all(float width) { return {width, width, width, width}; }
    glm::vec2 total() const { return {left + right, top + bottom}; }
    bool operator==(const Sides&) const = default;
};

// A styled box drawn behind a widget's content: a background, a border on each side,
// one corner radius for all four corners, content margins that keep the content away
// from the edges, and an optional soft shadow of a colour and size around the box,
// centred on it. An empty box draws nothing and has no margins.
struct StyleBox {
    glm::vec4 bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    bool draw_center = true;
    Sides border_width;
    glm::vec4 border_color{0.8f, 0.8f, 0.8f, 1.0f};
    float corner_radius = 0.0f;
    Sides content_margin;
    glm::vec4 shadow_color{0.0f, 0.0f, 0.0f, 0.6f};
    float shadow_size = 0.0f;  // 0: no shadow
    bool empty = false;

    static StyleBox make_empty() {
        StyleBox box;
        box.empty = true;
        return box;
    }
    // The space the margins take; a box is never drawn smaller.
    glm::vec2 minimum_size() const { return empty ? glm::vec2(0.0f) : content_margin.total(); }
    bool has_shadow() const { return !empty && shadow_size > 0.0f && shadow_color.a > 0.0f; }
};
