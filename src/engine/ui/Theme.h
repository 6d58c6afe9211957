#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/StyleBox.h"

class Font;
class Texture;

// The look of the controls under the control that holds it. Every entry may be left
// unset: a control then asks its parent controls' themes in turn, and at the top the
// toolkit's own look (`Theme::toolkit()`). Font sizes are in UI pixels; 0 is unset.
struct Theme {
    std::shared_ptr<Font> default_font;
    int default_font_size = 0;
    // Multiplies every font size under it, the set ones and the defaults alike; 0 is unset.
    float text_scale = 0.0f;
    // The language text is shaped for (a BCP 47 tag such as "fa"); empty is unset.
    std::string language;

    struct LabelLook {
        std::optional<glm::vec4> font_color;
    } label;

    struct ButtonLook {
        std::shared_ptr<Font> font;
        int font_size = 0;
        std::optional<glm::vec4> font_color;
        std::optional<glm::vec4> font_hover_color;
        std::optional<glm::vec4> font_pressed_color;
        std::optional<glm::vec4> font_disabled_color;
        std::shared_ptr<const StyleBox> normal;
        std::shared_ptr<const StyleBox> hover;
        std::shared_ptr<const StyleBox> pressed;
        std::shared_ptr<const StyleBox> disabled;
        std::shared_ptr<const StyleBox> focus;  // drawn over the state's box
    } button;

    struct PanelLook {
        std::shared_ptr<const StyleBox> panel;
    } panel, panel_container;

    struct SliderLook {
        std::shared_ptr<const StyleBox> slider;        // the track; its margins give its thickness
        std::shared_ptr<const StyleBox> grabber_area;  // filled from the start to the grabber
        std::shared_ptr<const StyleBox> grabber_area_highlight;
        std::shared_ptr<Texture> grabber;
        std::shared_ptr<Texture> grabber_highlight;
    } slider;

    struct BoxLook {
        std::optional<float> separation;
    } box;

    struct MarginLook {
        std::optional<Sides> margins;
    } margin;

    // The toolkit's own look, for whatever no theme sets. Its font is left to
    // Font::toolkit_default().
    static const Theme& toolkit();
};
