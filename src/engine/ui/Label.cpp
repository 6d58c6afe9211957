/*
 * Resolves font, size and colour from the label's overrides or the theme, and hands them to the
 * text block that measures, shapes and draws.
 */
#include "engine/ui/Label.h"

#include "engine/ui/Font.h"

Label::Label(std::string name, std::string_view text) : Control(std::move(name)) {
    mouse_filter = MouseFilter::IGNORE;
    _text.set_text(text);
}

std::shared_ptr<Font> Label::font() const {
    return font_override ? font_override : theme_default_font();
}

float Label::font_size() const {
    const float size =
        font_size_override > 0 ? static_cast<float>(font_size_override) : theme_default_font_size();
    // The text scale applies to an override as well: 20 at scale 1.5 gives 30.
    return size * theme_text_scale();
}

glm::vec4 Label::font_color() const {
    if (font_color_override) return *font_color_override;
    return *theme_value([](const Theme& t) { return t.label.font_color; });
}

const ShapedText& Label::shaped_text() const {
    return _text.shaped(font(), theme_language());
}

glm::vec2 Label::_get_minimum_size() const {
    // Measured with the same font, language and size as _draw uses, so the minimum size fits the
    // drawn text.
    return _text.measure(font(), theme_language(), font_size());
}

void Label::_draw(Canvas& canvas, glm::vec2 size) {
    _text.draw(canvas, font(), theme_language(), font_size(), {{}, size}, horizontal_alignment,
               vertical_alignment, font_color());
}
