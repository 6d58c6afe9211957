/*
 * Caches the glyphs of one text and scales them from font units to pixels on each use, so a new
 * font size or box needs no reshaping. Measuring and drawing both go through shaped(), which
 * refreshes the cache when the text, font or language differs from the last call.
 */
#include "engine/ui/TextBlock.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"

TextBlock::TextBlock() {
    // A short label's glyphs fit from the start: reshaping it allocates nothing.
    _shaped.glyphs.reserve(32);
    _shaped.lines.reserve(2);
}

void TextBlock::set_text(std::string_view text) {
    if (text == _text) return;
    _text.assign(text);
    _stale = true;
}

const ShapedText& TextBlock::shaped(const std::shared_ptr<Font>& font, std::string_view language) {
    // Fonts are compared by pointer; holding the shared_ptr keeps the old font alive, so a new one
    // cannot reuse its address.
    if (!_stale && font == _font && language == _language) return _shaped;
    _font = font;
    _language.assign(language);
    _stale = false;
    ++_shape_count;
    if (font) {
        font->shape(_text, _language, _shaped);
    } else {
        // Without a font, the glyphs of the previous one must not linger.
        _shaped.clear();
    }
    return _shaped;
}

glm::vec2 TextBlock::measure(const std::shared_ptr<Font>& font, std::string_view language,
                             float font_size) {
    const ShapedText& text = shaped(font, language);
    if (!font) return glm::vec2(0.0f);
    const float to_pixels = font_size / font->units_per_em();
    const auto lines = static_cast<float>(std::max<std::size_t>(text.lines.size(), 1));
    return {text.width * to_pixels, font->line_height() * to_pixels * lines};
}

void TextBlock::draw(Canvas& canvas, const std::shared_ptr<Font>& font, std::string_view language,
                     float font_size, const Rect2& box, HorizontalAlignment horizontal,
                     VerticalAlignment vertical, const glm::vec4& color) {
    const ShapedText& text = shaped(font, language);
    if (!font || !font->has_face() || text.glyphs.empty()) return;
    const float to_pixels = font_size / font->units_per_em();
    const float line_height = font->line_height() * to_pixels;
    const float height = line_height * static_cast<float>(text.lines.size());
    float top = box.position.y;
    // Text taller than its box spills over evenly: 30 in a box of 20 starts 5 above it.
    if (vertical == VerticalAlignment::CENTER) top += (box.size.y - height) * 0.5f;
    if (vertical == VerticalAlignment::BOTTOM) top += box.size.y - height;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const float width = text.lines[i].width * to_pixels;
        float left = box.position.x;
        if (horizontal == HorizontalAlignment::CENTER) left += (box.size.x - width) * 0.5f;
        if (horizontal == HorizontalAlignment::RIGHT) left += box.size.x - width;
        // The baseline lies one ascent below the line's top: 800 of 1000 units per em at size 20
        // is 16 pixels.
        const float baseline =
            top + line_height * static_cast<float>(i) + font->ascent() * to_pixels;
        canvas.draw_text_line(*font, text, i, font_size, {left, baseline}, color);
    }
}
