#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Alignment.h"
#include "engine/ui/Rect2.h"
#include "engine/ui/ShapedText.h"

class Canvas;
class Font;

// The text of a label or a button: shaped once for each change of its text, font or
// language, and then measured and drawn from the stored glyphs at any size.
class TextBlock {
public:
    TextBlock();

    // A text equal to the current one changes nothing.
    void set_text(std::string_view text);
    const std::string& text() const { return _text; }

    // The glyphs for `font` and `language`, shaped now if anything changed.
    const ShapedText& shaped(const std::shared_ptr<Font>& font, std::string_view language);
    // The size the text takes at `font_size`, in UI pixels: the widest line, and one
    // line height per line (one line for an empty text).
    glm::vec2 measure(const std::shared_ptr<Font>& font, std::string_view language,
                      float font_size);
    void draw(Canvas& canvas, const std::shared_ptr<Font>& font, std::string_view language,
              float font_size, const Rect2& box, HorizontalAlignment horizontal,
              VerticalAlignment vertical, const glm::vec4& color);

    // How many times the text was shaped, for checking that drawing does not reshape.
    std::uint64_t shape_count() const { return _shape_count; }

private:
    std::string _text;
    std::shared_ptr<Font> _font;
    std::string _language;
    ShapedText _shaped;
    bool _stale = true;
    std::uint64_t _shape_count = 0;
};
