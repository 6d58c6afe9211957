#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <unordered_map>
#include <vector>

class Font;

// One-channel coverage bitmaps of glyphs at the pixel sizes they are drawn at, packed
// on shelves into one image that the UI renderer keeps as a texture. A glyph is
// rasterised the first time it is asked for at a size; the image grows when it fills
// up and starts afresh once it cannot grow further.
class GlyphAtlas {
public:
    static constexpr int WIDTH = 1024;
    static constexpr int MAX_HEIGHT = 4096;
    static constexpr int MAX_PIXEL_SIZE = 400;

    struct Glyph {
        glm::ivec2 position{0};  // of its bitmap in the image, in pixels
        glm::ivec2 size{0};      // zero for a glyph that draws nothing (a space)
        glm::ivec2 bearing{0};   // from the pen on the baseline to the bitmap's top-left
    };

    GlyphAtlas();

    const Glyph& glyph(const Font& font, std::uint32_t id, int pixel_size);

    int width() const { return WIDTH; }
    int height() const { return _height; }
    const std::vector<std::uint8_t>& pixels() const { return _pixels; }
    // Changes whenever the image does, for the renderer's upload.
    std::uint64_t revision() const { return _revision; }

private:
    struct Key {
        std::uint64_t font;
        std::uint32_t glyph;
        std::uint32_t size;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::uint64_t>()(key.font * 0x9E3779B97F4A7C15ull ^
                                              (std::uint64_t(key.glyph) << 16) ^ key.size);
        }
    };
    struct Shelf {
        int y;
        int height;
        int used;
    };

    Glyph _rasterise(const Font& font, std::uint32_t id, int pixel_size);
    // Room for a bitmap of `size`, growing or emptying the image when needed.
    glm::ivec2 _place(glm::ivec2 size);
    void _reset();

    int _height = 256;
    std::vector<std::uint8_t> _pixels;
    std::vector<Shelf> _shelves;
    std::unordered_map<Key, Glyph, KeyHash> _glyphs;
    std::uint64_t _revision = 1;
};
