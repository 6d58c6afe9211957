/*
 * Rasterises glyphs on first request and packs them into one bitmap of fixed width, a byte per
 * pixel. glyph answers from the cache or calls _rasterise, which has _place find room on a shelf,
 * a row filled from left to right. A reset drops every cached glyph and its position, and
 * _revision rises whenever pixels change.
 */
#include "engine/ui/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "engine/ui/Font.h"

namespace {

constexpr int PADDING = 1;  // keeps neighbours out of a glyph's filtered edge

}  // namespace

GlyphAtlas::GlyphAtlas() : _pixels(static_cast<std::size_t>(WIDTH) * _height, 0) {}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(const Font& font, std::uint32_t id, int pixel_size) {
    // Clamped before the key is built, so sizes 0 and 1 share one entry.
    pixel_size = std::clamp(pixel_size, 1, MAX_PIXEL_SIZE);
    const Key key{font.resource_id(), id, static_cast<std::uint32_t>(pixel_size)};
    if (const auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
    // Rasterised before the insertion because it may reset the atlas and clear the map. Empty
    // results are cached as well, so a failing glyph is not tried again until a reset.
    const Glyph glyph = _rasterise(font, id, pixel_size);
    return _glyphs.emplace(key, glyph).first->second;
}

GlyphAtlas::Glyph GlyphAtlas::_rasterise(const Font& font, std::uint32_t id, int pixel_size) {
    FT_Face face = font.raster_face();
    if (!face) return {};
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return {};
    // Unhinted, so the outline keeps the proportions that shaping measured.
    if (FT_Load_Glyph(face, id, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) return {};
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    Glyph glyph;
    // FreeType measures the top upwards from the baseline; negated, 12 becomes -12 with y pointing
    // down.
    glyph.bearing = {face->glyph->bitmap_left, -face->glyph->bitmap_top};
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return glyph;
    }
    const glm::ivec2 size(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
    if (size.x + 2 * PADDING > WIDTH || size.y + 2 * PADDING > MAX_HEIGHT) return glyph;
    // A 10 x 12 glyph reserves 12 x 14; placed at (0, 0), its pixels start at (1, 1).
    glyph.position = _place(size + 2 * PADDING) + PADDING;
    glyph.size = size;
    for (int row = 0; row < size.y; ++row) {
        // Rows are copied singly because the bitmap's pitch can differ from its width.
        const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
        std::uint8_t* target =
            &_pixels[static_cast<std::size_t>(glyph.position.y + row) * WIDTH + glyph.position.x];
        std::memcpy(target, source, static_cast<std::size_t>(size.x));
    }
    ++_revision;
    return glyph;
}

glm::ivec2 GlyphAtlas::_place(glm::ivec2 size) {
    for (Shelf& shelf : _shelves) {
        // A box 10 high accepts shelves 10 to 20 high, which limits the space wasted above small
        // glyphs.
        if (shelf.height >= size.y && shelf.height <= size.y * 2 && shelf.used + size.x <= WIDTH) {
            const glm::ivec2 at(shelf.used, shelf.y);
            shelf.used += size.x;
            return at;
        }
    }
    const int top = _shelves.empty() ? 0 : _shelves.back().y + _shelves.back().height;
    if (top + size.y > _height) {
        if (_height * 2 <= MAX_HEIGHT && top + size.y <= _height * 2) {
            // The width stays fixed, so new rows join at the bottom and existing positions remain
            // valid.
            _height *= 2;
            _pixels.resize(static_cast<std::size_t>(WIDTH) * _height, 0);
        } else {
            // Full: begin again with what the next frames ask for.
            _reset();
            return _place(size);
        }
    }
    const int y = _shelves.empty() ? 0 : _shelves.back().y + _shelves.back().height;
    _shelves.push_back({y, size.y, size.x});
    return {0, y};
}

void GlyphAtlas::_reset() {
    _glyphs.clear();
    _shelves.clear();
    std::fill(_pixels.begin(), _pixels.end(), 0);
    ++_revision;
}
