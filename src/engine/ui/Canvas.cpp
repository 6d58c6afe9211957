/*
 * Walks a node tree, lays out its visible controls and collects what they draw as quads of four
 * vertices in batches. begin() must come first, as it empties the lists and resets the transform,
 * tint and clip; draw_tree() then sets these for each control before calling its _draw(). The draw
 * calls convert their coordinates to frame pixels, apply the tint and end in _quad(), which cuts
 * to the clip before _append_quad() stores the vertices.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/ui/CanvasLayer.h"
#include "engine/ui/Control.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/ShapedText.h"
#include "engine/ui/StyleBox.h"

namespace {

// Pixels of soft edge outside a box, so its anti-aliased rim is not cut off.
constexpr float EDGE = 1.0f;

// Rectangles that do not meet give a zero size, not a negative one: spans 0 to 10 and 20 to 30
// give low 20, high 20.
Rect2 intersection(const Rect2& a, const Rect2& b) {
    const glm::vec2 low = glm::max(a.position, b.position);
    const glm::vec2 high = glm::max(glm::min(a.end(), b.end()), low);
    return {low, high - low};
}

// Cuts a quad to `clip`, its local coordinates with it; false when nothing is left. An
// upright quad's local coordinates run along its edges, so the cut edges take the
// values in between; a turned one (a slanted line) is kept whole or dropped.
bool clip_quad(const Rect2& clip, const glm::vec2 (&corners)[4], const glm::vec2 (&local)[4],
               glm::vec2 (&clipped)[4], glm::vec2 (&clipped_local)[4]) {
    // The bounds of all four corners, so a turned quad is tested by the upright box around it.
    glm::vec2 low = corners[0], high = corners[0];
    for (const glm::vec2& corner : corners) {
        low = glm::min(low, corner);
        high = glm::max(high, corner);
    }
    const Rect2 inside = intersection(clip, {low, high - low});
    if (inside.size.x <= 0.0f || inside.size.y <= 0.0f) return false;
    // Corners run clockwise from the top left, so this asks for a level top edge and a plumb left
    // edge.
    const bool upright = corners[0].y == corners[1].y && corners[0].x == corners[3].x;
    const bool whole = inside.position == low && inside.end() == high;
    if (!upright && !whole) return false;
    if (whole) {
        std::copy(std::begin(corners), std::end(corners), clipped);
        std::copy(std::begin(local), std::end(local), clipped_local);
        return true;
    }
    const glm::vec2 from = inside.position, to = inside.end();
    const auto local_at = [&](glm::vec2 point) {
        // The corner's share of the way across the quad: x from 10 to 30 cut at 15 gives 0.25, so
        // a local range of 0 to 1 starts at 0.25. The size test above has ruled out a quad without
        // width or height.
        const glm::vec2 share = (point - corners[0]) / (corners[2] - corners[0]);
        return local[0] + share * (local[2] - local[0]);
    };
    const glm::vec2 cut[4] = {from, {to.x, from.y}, to, {from.x, to.y}};
    for (int i = 0; i < 4; ++i) {
        clipped[i] = cut[i];
        clipped_local[i] = local_at(cut[i]);
    }
    return true;
}

}  // namespace

void Canvas::begin(glm::vec2 frame_size) {
    _frame_size = frame_size;
    _vertices.clear();
    _batches.clear();
    _scale = 1.0f;
    _origin = glm::vec2(0.0f);
    _modulate = glm::vec4(1.0f);
    _clip.reset();
}

// The null parent makes a control at the root take the whole frame as its parent's rectangle.
void Canvas::draw_tree(Node& root) {
    _walk(root, 1.0f, glm::vec4(1.0f), nullptr);
}

// Scale, tint and parent rectangle travel as arguments, so a branch cannot change them for its
// siblings. The clip is a member and has to be put back by hand.
void Canvas::_walk(Node& node, float scale, const glm::vec4& modulate, const Rect2* parent_rect) {
    // The 3D world holds no controls; skipping it keeps the walk short.
    if (node.as_node3d()) return;
    if (auto* layer = dynamic_cast<CanvasLayer*>(&node)) {
        if (!layer->visible()) return;
        // A layer starts afresh: its children get its own size and scale, and no tint from above.
        const Rect2 view{{}, layer->size()};
        for (std::size_t i = 0; i < node.child_count(); ++i)
            _walk(*node.child(i), layer->scale(), glm::vec4(1.0f), &view);
        return;
    }
    auto* control = dynamic_cast<Control*>(&node);
    if (!control) {
        // A node that is no control passes nothing on: controls below it start again from the
        // whole frame, at scale 1 and untinted.
        const Rect2 view{{}, _frame_size};
        for (std::size_t i = 0; i < node.child_count(); ++i)
            _walk(*node.child(i), 1.0f, glm::vec4(1.0f), &view);
        return;
    }
    // Returning here leaves out the whole subtree, its layout included.
    if (!control->visible() || control->is_queued_for_deletion()) return;
    const Rect2 rect = control->_rect_in(parent_rect ? *parent_rect : Rect2{{}, _frame_size});
    // Children are arranged before the loop below reaches them, so layout runs from the top down
    // in the same pass as the drawing.
    control->_sort_children(rect.size);
    // `modulate` reaches the children, `self_modulate` only this control: with alpha 0.5 in both,
    // the control draws at 0.25 and its children start from 0.5.
    const glm::vec4 inherited = modulate * control->modulate;
    // Rectangles are in UI pixels from the layer's corner, not the parent's, so scaling gives the
    // origin directly: (10, 5) at scale 2 is (20, 10).
    set_transform(scale, rect.position * scale);
    set_modulate(inherited * control->self_modulate);
    control->_draw(*this, rect.size);
    // Taken after the control's own _draw(), which is therefore cut only by the clips of its
    // ancestors and may reach outside its own frame.
    const std::optional<Rect2> outer_clip = _clip;
    if (control->_clips_contents()) {
        const Rect2 frame{rect.position * scale, rect.size * scale};
        // Intersecting keeps a nested clip from showing anything that an outer one hides.
        _clip = outer_clip ? intersection(*outer_clip, frame) : frame;
    }
    for (std::size_t i = 0; i < node.child_count(); ++i)
        _walk(*node.child(i), scale, inherited, &rect);
    // Siblings drawn next must not inherit this control's clip.
    _clip = outer_clip;
}

void Canvas::set_transform(float scale, glm::vec2 origin) {
    _scale = scale;
    _origin = origin;
}

void Canvas::_quad(const glm::vec2 (&corners)[4], const glm::vec2 (&local)[4],
                   const glm::vec4& color, const glm::vec4& color2, const glm::vec4& shape,
                   const glm::vec4& inner, Kind kind, const std::shared_ptr<Texture>& texture,
                   const std::shared_ptr<CanvasMaterial>& material) {
    if (!_clip) {
        _append_quad(corners, local, color, color2, shape, inner, kind, texture, material);
        return;
    }
    glm::vec2 cut[4];
    glm::vec2 cut_local[4];
    if (clip_quad(*_clip, corners, local, cut, cut_local))
        _append_quad(cut, cut_local, color, color2, shape, inner, kind, texture, material);
}

void Canvas::_append_quad(const glm::vec2 (&corners)[4], const glm::vec2 (&local)[4],
                          const glm::vec4& color, const glm::vec4& color2, const glm::vec4& shape,
                          const glm::vec4& inner, Kind kind,
                          const std::shared_ptr<Texture>& texture,
                          const std::shared_ptr<CanvasMaterial>& material) {
    // Only the last batch is compared, because joining an earlier one would change the drawing
    // order. Solid, glyph, solid makes three batches.
    const bool joins = !_batches.empty() && _batches.back().kind == kind &&
                       _batches.back().texture == texture && _batches.back().material == material;
    if (!joins) {
        // Must come before the vertices are added: with 8 stored, the new batch starts at quad 2.
        _batches.push_back({kind, texture, material, static_cast<std::uint32_t>(quad_count()), 0});
    }
    for (int i = 0; i < 4; ++i)
        _vertices.push_back({corners[i], local[i], color, color2, shape, inner});
    ++_batches.back().quad_count;
}

// Only the quad grows; `shape` still describes the box itself. A 40 by 20 box grown by 1 has local
// corners at 21 and 11 from the centre, while its half size stays 20 and 10.
void Canvas::_centred_quad(const Rect2& frame_rect, float grow, const glm::vec4& color,
                           const glm::vec4& color2, const glm::vec4& shape, const glm::vec4& inner,
                           Kind kind) {
    const glm::vec2 low = frame_rect.position - grow;
    const glm::vec2 high = frame_rect.end() + grow;
    const glm::vec2 half = frame_rect.size * 0.5f + grow;
    const glm::vec2 corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
    const glm::vec2 local[4] = {-half, {half.x, -half.y}, half, {-half.x, half.y}};
    _quad(corners, local, color, color2, shape, inner, kind);
}

void Canvas::draw_rect(const Rect2& rect, const glm::vec4& color) {
    const glm::vec4 tinted = color * _modulate;
    if (tinted.a <= 0.0f) return;
    const glm::vec2 low = _to_frame(rect.position), high = _to_frame(rect.end());
    const glm::vec2 corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
    const glm::vec2 local[4] = {};
    _quad(corners, local, tinted, glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f), SOLID);
}

void Canvas::draw_style_box(const StyleBox& box, const Rect2& rect) {
    if (box.empty) return;
    const Rect2 frame{_to_frame(rect.position), rect.size * _scale};
    const glm::vec2 half = frame.size * 0.5f;
    // At most half the shorter side: a radius of 15 on a 40 by 20 box becomes 10.
    const float radius = std::min(box.corner_radius * _scale, std::min(half.x, half.y));
    // The shadow goes in first so that the box covers it, on a quad widened by the blur.
    if (box.has_shadow()) {
        const glm::vec4 shadow = box.shadow_color * _modulate;
        const float blur = box.shadow_size * _scale;
        if (shadow.a > 0.0f) {
            _centred_quad(frame, blur, shadow, glm::vec4(0.0f), {half, radius, blur},
                          glm::vec4(0.0f), SHADOW);
        }
    }
    const Sides& border = box.border_width;
    // Without its centre a box can still show its border, so the background only turns
    // transparent.
    const glm::vec4 background = box.draw_center ? box.bg_color * _modulate : glm::vec4(0.0f);
    glm::vec4 border_color = box.border_color * _modulate;
    glm::vec4 inner(0.0f);
    float inner_radius = 0.0f;
    const bool has_border = border.total() != glm::vec2(0.0f) && border_color.a > 0.0f;
    if (has_border) {
        const glm::vec2 top_left = glm::vec2(border.left, border.top) * _scale;
        const glm::vec2 bottom_right = glm::vec2(border.right, border.bottom) * _scale;
        // The inner box is what the borders leave. With half size (50, 20) and only a left border
        // of 4, it has half size (48, 20) and centre offset (2, 0), so it spans -46 to 50. Borders
        // wider than the box leave zero.
        const glm::vec2 inner_half = glm::max(half - (top_left + bottom_right) * 0.5f, 0.0f);
        inner = {(top_left - bottom_right) * 0.5f, inner_half};
        const float widest = std::max({border.left, border.top, border.right, border.bottom});
        // One radius serves all four inner corners, so the widest border sets it: radius 10 and
        // border 4 give 6.
        inner_radius = std::max(radius - widest * _scale, 0.0f);
    } else {
        // Clears the colour of a border without width, so that the test below does not count it as
        // visible.
        border_color = glm::vec4(0.0f);
    }
    if (background.a <= 0.0f && border_color.a <= 0.0f) return;
    _centred_quad(frame, EDGE, background, border_color, {half, radius, inner_radius}, inner, BOX);
}

void Canvas::draw_texture_rect(const std::shared_ptr<Texture>& texture, const Rect2& rect,
                               const glm::vec4& modulate) {
    if (!texture) return;
    const glm::vec4 tinted = modulate * _modulate;
    if (tinted.a <= 0.0f) return;
    const glm::vec2 low = _to_frame(rect.position), high = _to_frame(rect.end());
    const glm::vec2 corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
    // The whole texture is stretched over the rectangle, whatever the proportions of either.
    const glm::vec2 local[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    _quad(corners, local, tinted, glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f), TEXTURE,
          texture);
}

void Canvas::draw_line(glm::vec2 from, glm::vec2 to, const glm::vec4& color, float width) {
    const glm::vec4 tinted = color * _modulate;
    const glm::vec2 a = _to_frame(from), b = _to_frame(to);
    const float length = glm::length(b - a);
    // A line without length has no direction, and the division below would be by zero.
    if (tinted.a <= 0.0f || length <= 0.0f) return;
    // A thin box along the line, in the line's own frame, so its edges are smoothed.
    const glm::vec2 along = (b - a) / length;
    const glm::vec2 across(-along.y, along.x);
    const glm::vec2 half(length * 0.5f, width * _scale * 0.5f);
    // From (0, 0) to (10, 0) with width 2 at scale 1, the half size is (5, 1) and the reach (6,
    // 2), so the quad spans (-1, -2) to (11, 2).
    const glm::vec2 reach = half + EDGE;
    const glm::vec2 centre = (a + b) * 0.5f;
    const glm::vec2 local[4] = {-reach, {reach.x, -reach.y}, reach, {-reach.x, reach.y}};
    glm::vec2 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = centre + along * local[i].x + across * local[i].y;
    _quad(corners, local, tinted, glm::vec4(0.0f), {half, 0.0f, 0.0f}, glm::vec4(0.0f), BOX);
}

void Canvas::draw_circle(glm::vec2 center, float radius, const glm::vec4& color) {
    const glm::vec4 tinted = color * _modulate;
    if (tinted.a <= 0.0f || radius <= 0.0f) return;
    const float r = radius * _scale;
    const Rect2 frame{_to_frame(center) - r, glm::vec2(2.0f * r)};
    // A circle is a box whose corner radius equals its half size.
    _centred_quad(frame, EDGE, tinted, glm::vec4(0.0f), {r, r, r, 0.0f}, glm::vec4(0.0f), BOX);
}

void Canvas::draw_text_line(const Font& font, const ShapedText& text, std::size_t line,
                            float font_size, glm::vec2 baseline, const glm::vec4& color) {
    const glm::vec4 tinted = color * _modulate;
    if (tinted.a <= 0.0f || line >= text.lines.size() || !font.has_face()) return;
    // Glyphs are rasterised at the size they cover on the frame, so text stays sharp
    // at every window size.
    const int pixel_size = std::max(1, static_cast<int>(std::lround(font_size * _scale)));
    // Uses the rounded pixel size, so the spacing matches the bitmaps: size 16 at scale 1.25 is 20
    // pixels, and 500 units of a 1000-unit em become 10.
    const float to_pixels = static_cast<float>(pixel_size) / font.units_per_em();
    const glm::vec2 pen = _to_frame(baseline);
    const ShapedText::Line& laid = text.lines[line];
    for (std::uint32_t i = laid.first; i < laid.first + laid.count; ++i) {
        const ShapedText::Glyph& glyph = text.glyphs[i];
        const GlyphAtlas::Glyph& bitmap = _atlas.glyph(font, glyph.id, pixel_size);
        // Skipping is enough, as each glyph carries its own offset from the pen and the next one
        // keeps its place.
        if (bitmap.size.x == 0) continue;
        // The pen offset is rounded to whole pixels and the quad takes the bitmap's own size, so
        // the bitmap is not stretched. Glyph y points up and frame y down, hence the minus.
        const glm::vec2 low(std::round(pen.x + glyph.x * to_pixels) + bitmap.bearing.x,
                            std::round(pen.y - glyph.y * to_pixels) + bitmap.bearing.y);
        const glm::vec2 high = low + glm::vec2(bitmap.size);
        const glm::vec2 corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
        const glm::vec2 from(bitmap.position), to(bitmap.position + bitmap.size);
        const glm::vec2 local[4] = {from, {to.x, from.y}, to, {from.x, to.y}};
        _quad(corners, local, tinted, glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f), GLYPH);
    }
}

void Canvas::draw_material_rect(const std::shared_ptr<CanvasMaterial>& material,
                                const Rect2& rect) {
    if (!material) return;
    const glm::vec2 low = _to_frame(rect.position), high = _to_frame(rect.end());
    const glm::vec2 corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
    const glm::vec2 local[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // The tint goes along as the quad's colour. Unlike in the other draw calls, zero alpha does
    // not drop the quad.
    _quad(corners, local, _modulate, glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f), MATERIAL,
          nullptr, material);
}
