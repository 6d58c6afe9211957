// Shapes a text with the game's regular (or bold) font the way a label does and
// prints one line per glyph, in visual order from left to right: the glyph id and its
// x advance in font units. A developer's check of Persian text.
//
//     shape_text [--bold] TEXT
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "engine/ui/Theme.h"
#include "game/ui/UITheme.h"

int main(int argc, char** argv) {
    bool bold = false;
    const char* text = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--bold" && !bold) {
            bold = true;
        } else if (!text) {
            text = argv[i];
        } else {
            text = nullptr;
            break;
        }
    }
    if (!text) {
        std::fprintf(stderr, "usage: shape_text [--bold] TEXT\n");
        return 2;
    }
    Label label("Text", text);
    label.theme = UITheme::get_theme();
    if (bold) label.font_override = UITheme::get_bold_font();
    for (const ShapedText::Glyph& glyph : label.shaped_text().glyphs) {
        std::printf("%u %ld\n", glyph.id, std::lround(glyph.advance));
    }
    return 0;
}
