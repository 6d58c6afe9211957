/*
 * Builds a Theme from literal colours and sizes on the first call of toolkit() and hands out that
 * same constant object afterwards. Two helpers make its parts: one a filled box with border and
 * rounded corners, the other a texture computed pixel by pixel. Boxes and textures are held by
 * shared_ptr, so one object can serve several entries.
 */
#include "engine/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Texture.h"

namespace {

std::shared_ptr<const StyleBox> flat(glm::vec4 background, glm::vec4 border, float border_width,
                                     float radius, Sides margins) {
    auto box = std::make_shared<StyleBox>();
    box->bg_color = background;
    box->border_color = border;
    box->border_width = Sides::all(border_width);
    box->corner_radius = radius;
    box->content_margin = margins;
    return box;
}

// A plain white disc, the toolkit's grabber.
std::shared_ptr<Texture> disc(int diameter) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(diameter) * diameter * 4, 0);
    const float radius = diameter * 0.5f;
    for (int y = 0; y < diameter; ++y) {
        for (int x = 0; x < diameter; ++x) {
            const float dx = x + 0.5f - radius, dy = y + 0.5f - radius;
            // Measured from the pixel's centre, so the rim fades over one pixel. With diameter 16
            // the corner pixel lies about 10.6 away and 8 - 10.6 clamps to 0, while pixel (8, 8)
            // lies 0.7 away and clamps to 1.
            const float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * diameter + x) * 4];
            // White even where alpha is 0, so linear filtering at the rim mixes in no dark colour.
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<std::uint8_t>(coverage * 255.0f + 0.5f);
        }
    }
    auto texture = std::make_shared<Texture>(diameter, diameter, std::move(rgba));
    texture->repeat = false;
    texture->mipmaps = false;
    return texture;
}

Theme make_toolkit_theme() {
    Theme theme;
    theme.default_font_size = 16;
    theme.label.font_color = glm::vec4(1.0f);
    const Sides button_margins{8.0f, 4.0f, 8.0f, 4.0f};
    Theme::ButtonLook& button = theme.button;
    button.font_color = glm::vec4(0.875f, 0.875f, 0.875f, 1.0f);
    button.font_hover_color = glm::vec4(0.95f, 0.95f, 0.95f, 1.0f);
    button.font_pressed_color = glm::vec4(1.0f);
    button.font_disabled_color = glm::vec4(0.875f, 0.875f, 0.875f, 0.5f);
    button.normal =
        flat({0.2f, 0.2f, 0.22f, 1.0f}, {0.3f, 0.3f, 0.33f, 1.0f}, 1, 3, button_margins);
    button.hover =
        flat({0.26f, 0.26f, 0.29f, 1.0f}, {0.4f, 0.4f, 0.44f, 1.0f}, 1, 3, button_margins);
    button.pressed =
        flat({0.14f, 0.14f, 0.16f, 1.0f}, {0.4f, 0.4f, 0.44f, 1.0f}, 1, 3, button_margins);
    button.disabled =
        flat({0.2f, 0.2f, 0.22f, 0.5f}, {0.3f, 0.3f, 0.33f, 0.5f}, 1, 3, button_margins);
    auto focus = std::make_shared<StyleBox>();
    // Only an outline: it goes over the state's box, which a filled centre would cover.
    focus->draw_center = false;
    focus->border_width = Sides::all(2.0f);
    focus->border_color = {1.0f, 1.0f, 1.0f, 0.75f};
    focus->corner_radius = 3.0f;
    button.focus = focus;
    theme.panel.panel = flat({0.13f, 0.13f, 0.15f, 1.0f}, {0, 0, 0, 0}, 0, 0, {});
    theme.panel_container.panel = theme.panel.panel;
    Theme::SliderLook& slider = theme.slider;
    slider.slider = flat({0.1f, 0.1f, 0.12f, 1.0f}, {0, 0, 0, 0}, 0, 2, {0, 2, 0, 2});
    slider.grabber_area = flat({0.5f, 0.5f, 0.55f, 1.0f}, {0, 0, 0, 0}, 0, 2, {});
    slider.grabber_area_highlight = flat({0.6f, 0.6f, 0.66f, 1.0f}, {0, 0, 0, 0}, 0, 2, {});
    slider.grabber = disc(16);
    // Both states share one texture, so a highlighted slider differs in its filled area, not in
    // its grabber.
    slider.grabber_highlight = slider.grabber;
    theme.box.separation = 4.0f;
    theme.margin.margins = Sides{};
    return theme;
}

}  // namespace

const Theme& Theme::toolkit() {
    // Built once and never changed: constant data, like a table.
    static const Theme theme = make_toolkit_theme();
    return theme;
}
