#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/Alignment.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextBlock.h"

// A line (or lines, split at '\n') of text. Its font, size and colour come from the
// theme unless set here; it is shaped only when its text, font or language changes.
// Pointer events pass through it.
class Label : public Control {
public:
    explicit Label(std::string name = "Label", std::string_view text = {});

    void set_text(std::string_view text) { _text.set_text(text); }
    const std::string& text() const { return _text.text(); }

    HorizontalAlignment horizontal_alignment = HorizontalAlignment::LEFT;
    VerticalAlignment vertical_alignment = VerticalAlignment::TOP;
    std::shared_ptr<Font> font_override;
    int font_size_override = 0;  // 0: the theme's
    std::optional<glm::vec4> font_color_override;

    std::shared_ptr<Font> font() const;
    float font_size() const;
    glm::vec4 font_color() const;

    // The laid-out glyphs, as drawn.
    const ShapedText& shaped_text() const;
    std::uint64_t shape_count() const { return _text.shape_count(); }

protected:
    glm::vec2 _get_minimum_size() const override;
    void _draw(Canvas& canvas, glm::vec2 size) override;

private:
    mutable TextBlock _text;  // shaping on demand is no change of the label
};
