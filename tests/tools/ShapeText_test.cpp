// tools/shape_text against HarfBuzz's own hb-shape, for every Persian text the game
// shows: the same glyphs in the same visual order, with the same advances. hb-shape
// shapes the whole text as one right-to-left run, so its output is first put in
// visual order the way the bidirectional algorithm orders it (the Latin digits of a
// number read left to right).
#include <fribidi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ui/Utf8.h"
#include "support/RunBinary.h"

namespace {

struct Glyph {
    unsigned id;
    long advance;
    bool operator==(const Glyph&) const = default;
};

void PrintTo(const Glyph& glyph, std::ostream* out) {
    *out << glyph.id << "+" << glyph.advance;
}

struct PersianText {
    std::string name;
    std::string text;
    bool bold;
};

void PrintTo(const PersianText& text, std::ostream* out) {
    *out << text.name;
}

std::vector<PersianText> persian_texts() {
    std::ifstream file(std::string(ZARVEL_TEST_FIXTURES) + "/text/persian_texts.json");
    const nlohmann::json entries = nlohmann::json::parse(file, nullptr, false);
    std::vector<PersianText> texts;
    for (const bool bold : {false, true}) {
        for (const auto& entry : entries) {
            texts.push_back({entry["name"].get<std::string>() + (bold ? "_bold" : "_regular"),
                             entry["text"].get<std::string>(), bold});
        }
    }
    return texts;
}

std::string font_path(bool bold) {
    return std::string(ZARVEL_SOURCE_ROOT) +
           (bold ? "/assets/fonts/Vazir-Bold.ttf" : "/assets/fonts/Vazir.ttf");
}

std::vector<Glyph> shape_text(const PersianText& text) {
    RunOptions options;
    options.program = std::string(ZARVEL_BUILD_DIR) + "/shape_text";
    std::vector<std::string> arguments;
    if (text.bold) arguments.push_back("--bold");
    arguments.push_back(text.text);
    const BinaryRun run = run_binary(arguments, options);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    std::vector<Glyph> glyphs;
    for (const std::string& line : run.lines) {
        if (line.empty()) continue;
        Glyph glyph{};
        EXPECT_EQ(std::sscanf(line.c_str(), "%u %ld", &glyph.id, &glyph.advance), 2) << line;
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// Embedding levels of the text's code points under the bidirectional algorithm.
std::vector<FriBidiLevel> levels_of(const std::string& text) {
    std::u32string code_points;
    utf8::decode(text, code_points);
    const auto length = static_cast<FriBidiStrIndex>(code_points.size());
    const auto* chars = reinterpret_cast<const FriBidiChar*>(code_points.data());
    std::vector<FriBidiCharType> types(code_points.size());
    std::vector<FriBidiBracketType> brackets(code_points.size());
    std::vector<FriBidiLevel> levels(code_points.size());
    fribidi_get_bidi_types(chars, length, types.data());
    fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0) {
        ADD_FAILURE() << "FriBidi failed on " << text;
    }
    return levels;
}

std::vector<Glyph> hb_shape_in_visual_order(const PersianText& text) {
    RunOptions options;
    options.program = ZARVEL_HB_SHAPE;
    const BinaryRun run = run_binary({"--no-glyph-names", "--language=fa", "--direction=rtl",
                                      "--output-format=json", font_path(text.bold), text.text},
                                     options);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    const nlohmann::json shaped = nlohmann::json::parse(run.output, nullptr, false);
    EXPECT_TRUE(shaped.is_array()) << run.output;
    const std::vector<FriBidiLevel> levels = levels_of(text.text);
    struct Placed {
        Glyph glyph;
        int level;
    };
    // A right-to-left run comes out right to left; reversed, it is in logical order.
    std::vector<Placed> glyphs;
    for (const auto& glyph : shaped) {
        const auto cluster = glyph["cl"].get<std::size_t>();
        glyphs.push_back(
            {{glyph["g"].get<unsigned>(), glyph["ax"].get<long>()}, levels.at(cluster)});
    }
    std::reverse(glyphs.begin(), glyphs.end());
    // Rule L2: reverse every stretch at each level, from the highest to the lowest odd.
    int highest = 0;
    for (const Placed& placed : glyphs)
        highest = std::max(highest, placed.level);
    for (int level = highest; level >= 1; --level) {
        for (auto it = glyphs.begin(); it != glyphs.end();) {
            if (it->level < level) {
                ++it;
                continue;
            }
            const auto end = std::find_if(
                it, glyphs.end(), [level](const Placed& placed) { return placed.level < level; });
            std::reverse(it, end);
            it = end;
        }
    }
    std::vector<Glyph> visual;
    for (const Placed& placed : glyphs)
        visual.push_back(placed.glyph);
    return visual;
}

class ShapeText : public ::testing::TestWithParam<PersianText> {};

TEST_P(ShapeText, GivesTheGlyphsOfHarfBuzzInVisualOrder) {
    const std::vector<Glyph> reference = hb_shape_in_visual_order(GetParam());
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(shape_text(GetParam()), reference);
}

INSTANTIATE_TEST_SUITE_P(PersianTexts, ShapeText, ::testing::ValuesIn(persian_texts()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
