#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ShapedText.h"

class Font;
struct hb_buffer_t;

// Turns UTF-8 into glyphs: each line (split at '\n') is one paragraph whose direction
// comes from its first strong character under the Unicode bidirectional algorithm
// (FriBidi); it is cut into runs of one embedding level and one script, each run is
// shaped by HarfBuzz in its own direction with the whole line as context (so letters
// join across the cut), and the runs are put in visual order. Persian comes out
// joined and right to left, with Latin digits and names in their own order.
//
// Its buffers are kept between calls, so reshaping a text that is no longer than an
// earlier one allocates nothing; a text without right-to-left characters also skips the
// bidirectional algorithm.
class TextShaper {
public:
    TextShaper();
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // `language` is a BCP 47 tag such as "fa"; empty for HarfBuzz's default.
    void shape(const Font& font, std::string_view text, std::string_view language, ShapedText& out);

private:
    struct Run {
        std::uint32_t start;  // in code points of the line
        std::uint32_t length;
        std::uint8_t level;
        std::uint32_t first_glyph = 0;  // in _run_glyphs
        std::uint32_t glyph_count = 0;
    };

    void _shape_line(const Font& font, std::u32string_view line, ShapedText& out);
    void _find_levels(std::u32string_view line);
    void _find_runs(std::u32string_view line);
    void _shape_run(const Font& font, std::u32string_view line, Run& run);
    void _order_runs();

    hb_buffer_t* _buffer;
    const void* _language = nullptr;  // hb_language_t of the current call
    std::u32string _code_points;
    std::vector<std::uint32_t> _types;
    std::vector<std::uint32_t> _bracket_types;
    std::vector<std::int8_t> _levels;
    std::vector<std::uint32_t> _scripts;
    std::vector<Run> _runs;
    std::vector<ShapedText::Glyph> _run_glyphs;
};
