#pragma once

#include <cstdint>
#include <vector>

// A text laid out as glyphs, in visual order from left to right, line after line. All
// measures are in font units: multiply by size / units_per_em of the font for pixels.
struct ShapedText {
    struct Glyph {
        std::uint32_t id;
        float x;        // from the line's left edge to the glyph's origin
        float y;        // the glyph's shift up from the baseline
        float advance;  // the pen's step to the next glyph
    };
    struct Line {
        std::uint32_t first;  // index of its first glyph
        std::uint32_t count;
        float width;
    };

    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    float width = 0.0f;  // of the widest line

    void clear() {
        glyphs.clear();
        lines.clear();
        width = 0.0f;
    }
};
