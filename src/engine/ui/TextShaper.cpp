/*
 * Turns UTF-8 text into positioned glyphs, one line at a time. Each line gets an embedding level
 * and a script per character, is cut into runs where either changes, and each run is shaped by
 * HarfBuzz; the runs are then put into visual order and their glyphs set along one pen. The steps
 * hand their results on through member vectors that are reused from call to call, so they must run
 * in this order, and one shaper can serve only one call at a time.
 */
#include "engine/ui/TextShaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

namespace {

// Picks out the classes that can lift a character above level 0 in a left-to-right line:
// right-to-left letters, Arabic numbers and the explicit embedding, override and isolate marks. A
// line with none of them can skip the bidi algorithm.
bool needs_bidi(FriBidiCharType type) {
    switch (type) {
        case FRIBIDI_TYPE_RTL:
        case FRIBIDI_TYPE_AL:
        case FRIBIDI_TYPE_AN:
        case FRIBIDI_TYPE_RLE:
        case FRIBIDI_TYPE_RLO:
        case FRIBIDI_TYPE_LRE:
        case FRIBIDI_TYPE_LRO:
        case FRIBIDI_TYPE_PDF:
        case FRIBIDI_TYPE_RLI:
        case FRIBIDI_TYPE_LRI:
        case FRIBIDI_TYPE_FSI:
        case FRIBIDI_TYPE_PDI:
            return true;
        default:
            return false;
    }
}

bool is_real_script(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
           script != HB_SCRIPT_UNKNOWN;
}

}  // namespace

TextShaper::TextShaper() : _buffer(hb_buffer_create()) {
    // Room for a line of a label, so the texts of a run (a score growing digit by
    // digit) never grow a buffer.
    constexpr std::size_t LINE = 64;
    _code_points.reserve(LINE);
    _types.reserve(LINE);
    _bracket_types.reserve(LINE);
    _levels.reserve(LINE);
    _scripts.reserve(LINE);
    _runs.reserve(8);
    _run_glyphs.reserve(LINE);
}

TextShaper::~TextShaper() {
    hb_buffer_destroy(_buffer);
}

void TextShaper::shape(const Font& font, std::string_view text, std::string_view language,
                       ShapedText& out) {
    out.clear();
    _language = language.empty()
                    ? hb_language_get_default()
                    : hb_language_from_string(language.data(), static_cast<int>(language.size()));
    utf8::decode(text, _code_points);
    const std::u32string_view all(_code_points);
    std::size_t start = 0;
    // The body runs at least once, so an empty text still yields one line, and "a" followed by a
    // newline yields two, the second empty.
    while (true) {
        const std::size_t end = std::min(all.find(U'\n', start), all.size());
        _shape_line(font, all.substr(start, end - start), out);
        if (end >= all.size()) break;
        start = end + 1;
    }
}

void TextShaper::_shape_line(const Font& font, std::u32string_view line, ShapedText& out) {
    ShapedText::Line laid{static_cast<std::uint32_t>(out.glyphs.size()), 0, 0.0f};
    if (font.has_face() && !line.empty()) {
        _find_levels(line);
        _find_runs(line);
        _run_glyphs.clear();
        // Shaped in logical order; first_glyph indexes _run_glyphs, so it stays valid when
        // _order_runs() moves the runs.
        for (Run& run : _runs)
            _shape_run(font, line, run);
        _order_runs();
        float pen = 0.0f;
        for (const Run& run : _runs) {
            for (std::uint32_t i = 0; i < run.glyph_count; ++i) {
                ShapedText::Glyph glyph = _run_glyphs[run.first_glyph + i];
                // Until here x holds only the glyph's own offset; the advance, not that offset,
                // moves the pen.
                glyph.x += pen;
                pen += glyph.advance;
                out.glyphs.push_back(glyph);
            }
        }
        laid.width = pen;
    }
    laid.count = static_cast<std::uint32_t>(out.glyphs.size()) - laid.first;
    out.lines.push_back(laid);
    out.width = std::max(out.width, laid.width);
}

void TextShaper::_find_levels(std::u32string_view line) {
    const auto length = static_cast<FriBidiStrIndex>(line.size());
    const auto* text = reinterpret_cast<const FriBidiChar*>(line.data());
    _types.resize(line.size());
    fribidi_get_bidi_types(text, length, _types.data());
    // Set before the early return, as _find_runs() reads one level per character.
    _levels.assign(line.size(), 0);
    if (std::none_of(_types.begin(), _types.end(), needs_bidi)) return;
    _bracket_types.resize(line.size());
    fribidi_get_bracket_types(text, length, _types.data(), _bracket_types.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;  // from the first strong character
    if (fribidi_get_par_embedding_levels_ex(_types.data(), _bracket_types.data(), length,
                                            &direction, _levels.data()) == 0) {
        // A return of 0 means failure; the line is then laid out left to right.
        _levels.assign(line.size(), 0);
    }
}

void TextShaper::_find_runs(std::u32string_view line) {
    // Characters of no script of their own (spaces, digits, punctuation, marks) take
    // the script before them, or the first one after them at the start.
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    _scripts.resize(line.size());
    hb_script_t current = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const hb_script_t script = hb_unicode_script(unicode, line[i]);
        if (is_real_script(script)) current = script;
        _scripts[i] = current;
    }
    // COMMON can only be left in a leading stretch: in "12 ab" the first three entries become
    // Latin like the rest. A line with no real script stays COMMON.
    const auto first_real =
        std::find_if(_scripts.begin(), _scripts.end(),
                     [](std::uint32_t script) { return script != HB_SCRIPT_COMMON; });
    if (first_real != _scripts.end()) std::fill(_scripts.begin(), first_real, *first_real);

    _runs.clear();
    for (std::uint32_t i = 0; i < line.size(); ++i) {
        const auto level = static_cast<std::uint8_t>(_levels[i]);
        // Comparing with the run's first character is enough, as a run never mixes scripts.
        if (!_runs.empty() && _runs.back().level == level &&
            _scripts[_runs.back().start] == _scripts[i]) {
            ++_runs.back().length;
            continue;
        }
        _runs.push_back({i, 1, level});
    }
}

void TextShaper::_shape_run(const Font& font, std::u32string_view line, Run& run) {
    hb_buffer_clear_contents(_buffer);
    // The whole line goes in with the run as its item, so HarfBuzz sees the neighbours as context
    // and can pick Arabic joining forms at a run's edge.
    hb_buffer_add_utf32(_buffer, reinterpret_cast<const std::uint32_t*>(line.data()),
                        static_cast<int>(line.size()), run.start, static_cast<int>(run.length));
    // Odd embedding levels read right to left, even ones left to right.
    hb_buffer_set_direction(_buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(_buffer, static_cast<hb_script_t>(_scripts[run.start]));
    hb_buffer_set_language(_buffer, static_cast<hb_language_t>(_language));
    hb_shape(font.shaping_font(), _buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(_buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(_buffer, &count);
    // HarfBuzz gives a right-to-left run's glyphs already in visual order.
    run.first_glyph = static_cast<std::uint32_t>(_run_glyphs.size());
    run.glyph_count = count;
    for (unsigned i = 0; i < count; ++i) {
        _run_glyphs.push_back({infos[i].codepoint, static_cast<float>(positions[i].x_offset),
                               static_cast<float>(positions[i].y_offset),
                               static_cast<float>(positions[i].x_advance)});
    }
}

void TextShaper::_order_runs() {
    // Rule L2: from the highest level down to the lowest odd one, reverse every stretch
    // of runs at that level or above.
    std::uint8_t highest = 0, lowest_odd = 255;
    for (const Run& run : _runs) {
        highest = std::max(highest, run.level);
        if (run.level % 2) lowest_odd = std::min(lowest_odd, run.level);
    }
    // Take runs A B C D at levels 0 1 2 1: level 2 reverses C alone, then level 1 turns B C D
    // round, giving A D C B. With no odd level, lowest_odd stays 255 and nothing moves.
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
        for (auto it = _runs.begin(); it != _runs.end();) {
            if (it->level < level) {
                ++it;
                continue;
            }
            const auto end = std::find_if(it, _runs.end(),
                                          [level](const Run& run) { return run.level < level; });
            std::reverse(it, end);
            it = end;
        }
    }
}
