#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/Rect2.h"

class CanvasMaterial;
class Font;
class GlyphAtlas;
class Node;
class Texture;
struct ShapedText;
struct StyleBox;

// The UI's drawing for one frame, as quads in pixels of the frame, in drawing order,
// cut into batches of one kind of quad (and one texture or custom material). Controls draw into it
// in their own coordinates (UI pixels from their top-left corner); the canvas scales them to the
// frame and tints them by the current modulate. Nothing here touches the GPU: the UI renderer draws
// the result, and a headless run can build it all the same. Its lists keep their capacity from
// frame to frame.
class Canvas {
public:
    // How a quad is filled; each kind has a fragment program of its own, so none pays
    // for another's work.
    enum Kind : int {
        SOLID = 0,    // the colour
        TEXTURE = 1,  // the batch's texture at `local`, times the colour
        GLYPH = 2,    // the colour, with the atlas's coverage at `local` (atlas pixels)
        BOX = 3,      // a rounded box with a border, around `local` = 0 (see Vertex::shape)
        SHADOW = 4,   // a blurred rounded box
        MATERIAL = 5  // the batch's custom material, at uv `local`
    };

    struct Vertex {
        glm::vec2 position;  // frame pixels
        glm::vec2 local;     // texture or atlas coordinates, or the offset from a box's centre
        glm::vec4 color;     // BOX: the background
        glm::vec4 color2;    // BOX: the border
        // BOX, SHADOW: half width, half height, corner radius, and the inner box's
        // corner radius (BOX) or the blur size (SHADOW), in frame pixels.
        glm::vec4 shape;
        // BOX with a border: the inner box's centre offset and half size; zero size: none.
        glm::vec4 inner;
    };

    static constexpr int KIND_COUNT = 6;

    struct Batch {
        Kind kind;
        std::shared_ptr<Texture> texture;  // for TEXTURE quads
        std::shared_ptr<CanvasMaterial> material;
        std::uint32_t first_quad;
        std::uint32_t quad_count;
    };

    explicit Canvas(GlyphAtlas& atlas) : _atlas(atlas) {}

    // Empties the lists for a frame of `frame_size` pixels.
    void begin(glm::vec2 frame_size);
    // Lays out and draws every visible control below `root`, in tree order.
    void draw_tree(Node& root);

    // Where the next drawing goes: UI pixels from `origin` (in frame pixels), times `scale`.
    void set_transform(float scale, glm::vec2 origin);
    void set_modulate(const glm::vec4& modulate) { _modulate = modulate; }

    void draw_rect(const Rect2& rect, const glm::vec4& color);
    void draw_style_box(const StyleBox& box, const Rect2& rect);
    void draw_texture_rect(const std::shared_ptr<Texture>& texture, const Rect2& rect,
                           const glm::vec4& modulate = glm::vec4(1.0f));
    void draw_line(glm::vec2 from, glm::vec2 to, const glm::vec4& color, float width = 1.0f);
    void draw_circle(glm::vec2 center, float radius, const glm::vec4& color);
    // One line of shaped text with its baseline's left end at `baseline`.
    void draw_text_line(const Font& font, const ShapedText& text, std::size_t line, float font_size,
                        glm::vec2 baseline, const glm::vec4& color);
    void draw_material_rect(const std::shared_ptr<CanvasMaterial>& material, const Rect2& rect);

    const std::vector<Vertex>& vertices() const { return _vertices; }
    const std::vector<Batch>& batches() const { return _batches; }
    std::size_t quad_count() const { return _vertices.size() / 4; }

private:
    void _walk(Node& node, float scale, const glm::vec4& modulate, const Rect2* parent_rect);
    glm::vec2 _to_frame(glm::vec2 point) const { return _origin + point * _scale; }
    // Appends a quad of four corners (top-left, top-right, bottom-right, bottom-left) to
    // the last batch, or to a new one when the kind, the texture or the material differs.
    void _quad(const glm::vec2 (&corners)[4], const glm::vec2 (&local)[4], const glm::vec4& color,
               const glm::vec4& color2, const glm::vec4& shape, const glm::vec4& inner, Kind kind,
               const std::shared_ptr<Texture>& texture = nullptr,
               const std::shared_ptr<CanvasMaterial>& material = nullptr);
    void _append_quad(const glm::vec2 (&corners)[4], const glm::vec2 (&local)[4],
                      const glm::vec4& color, const glm::vec4& color2, const glm::vec4& shape,
                      const glm::vec4& inner, Kind kind, const std::shared_ptr<Texture>& texture,
                      const std::shared_ptr<CanvasMaterial>& material);
    // A quad over `frame_rect` grown by `grow` pixels, with `local` the offset from its
    // centre.
    void _centred_quad(const Rect2& frame_rect, float grow, const glm::vec4& color,
                       const glm::vec4& color2, const glm::vec4& shape, const glm::vec4& inner,
                       Kind kind);

    GlyphAtlas& _atlas;
    glm::vec2 _frame_size{0.0f};
    float _scale = 1.0f;
    glm::vec2 _origin{0.0f};
    glm::vec4 _modulate{1.0f};
    // Frame pixels outside it are not drawn, while a control that clips is walked.
    std::optional<Rect2> _clip;
    std::vector<Vertex> _vertices;
    std::vector<Batch> _batches;
};
