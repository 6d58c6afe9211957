/*
 * Builds the fonts, style boxes and slider texture that the game's screens share, and keeps the
 * fonts and the theme in static caches. get_theme() assembles everything on its first call, taking
 * the fonts through their own cached getters. The text scale is stored apart from the theme, so
 * set_text_size() works both before the theme exists and after, when it changes the shared object
 * in place. clear_caches() returns all of this to its starting state.
 */
#include "game/ui/UITheme.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/assets/AssetRoot.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/StyleBox.h"
#include "engine/ui/Theme.h"

namespace {

const std::vector<std::string> SYSTEM_FAMILIES = {"Vazirmatn", "Vazir", "Segoe UI", "Tahoma",
                                                  "Noto Sans Arabic"};

// Eases from 0 at edge0 to 1 at edge1, which must differ because their distance is the divisor.
// With edges 0.75 and 1, a value of 0.875 gives t = 0.5 and a result of 0.5.
float smoothstep(float edge0, float edge1, float value) {
    const float t = std::clamp((value - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Clamps before scaling, so the result fits a byte; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t to_byte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

std::shared_ptr<StyleBox> button_box(glm::vec4 background, glm::vec4 border) {
    auto box = std::make_shared<StyleBox>();
    box->bg_color = background;
    box->border_color = border;
    box->border_width = Sides::all(2.0f);
    box->corner_radius = 16.0f;
    box->content_margin = {26.0f, 15.0f, 26.0f, 15.0f};
    return box;
}

std::shared_ptr<StyleBox> slider_box(glm::vec4 background, Sides margins) {
    auto box = std::make_shared<StyleBox>();
    box->bg_color = background;
    box->corner_radius = 6.0f;
    box->content_margin = margins;
    return box;
}

}  // namespace

std::shared_ptr<Font> UITheme::get_font() {
    if (!_font_regular) _font_regular = _load_font("Vazir.ttf", SYSTEM_FAMILIES);
    return _font_regular;
}

std::shared_ptr<Font> UITheme::get_bold_font() {
    // The same request as the regular font: no weight is asked of the system.
    if (!_font_bold) _font_bold = _load_font("Vazir-Bold.ttf", SYSTEM_FAMILIES);
    return _font_bold;
}

std::shared_ptr<Font> UITheme::_load_font(std::string_view file_name,
                                          const std::vector<std::string>& sys_names) {
    const std::string path = std::string(FONT_DIR) + std::string(file_name);
    // A file that exists but does not load as a font also falls through to the system fonts.
    if (AssetRoot::exists(path)) {
        if (auto font = Font::load_file(AssetRoot::resolve(path))) return font;
    }
    return Font::system(sys_names);
}

std::shared_ptr<StyleBox> UITheme::make_panel_box(glm::vec4 border, bool glow) {
    auto box = std::make_shared<StyleBox>();
    box->bg_color = COLOR_PANEL;
    box->corner_radius = 26.0f;
    box->border_width = Sides::all(2.0f);
    box->border_color = border;
    box->content_margin = Sides::all(30.0f);
    if (glow) {
        // The glow takes the border's colour but its own alpha, so a faint border still glows at
        // 0.3.
        box->shadow_color = glm::vec4(glm::vec3(border), 0.3f);
        box->shadow_size = 16.0f;
    } else {
        box->shadow_size = 0.0f;
    }
    return box;
}

std::shared_ptr<const Theme> UITheme::get_theme() {
    if (_cached) return _cached;
    auto theme = std::make_shared<Theme>();
    theme->default_font = get_font();
    theme->default_font_size = 30;
    theme->language = "fa";
    // Picks up a text size that was set before the theme was first built.
    theme->text_scale = _text_scale;
    theme->label.font_color = COLOR_TEXT;

    Theme::ButtonLook& button = theme->button;
    button.font = get_bold_font();
    button.font_size = 33;
    button.font_color = COLOR_TEXT;
    button.font_hover_color = glm::vec4(1.0f);
    button.font_pressed_color = glm::vec4(1.0f);
    button.font_disabled_color = glm::vec4(0.55f, 0.62f, 0.75f, 0.6f);
    const auto normal = button_box(COLOR_BUTTON, COLOR_BUTTON_BORDER);
    // The other states start as copies of the normal box, so they share its margins, border width
    // and corners, and a button keeps its shape as its state changes.
    auto hover = std::make_shared<StyleBox>(*normal);
    hover->bg_color = COLOR_BUTTON_HOVER;
    hover->border_color = COLOR_NEON;
    hover->shadow_color = glm::vec4(glm::vec3(COLOR_NEON), 0.35f);
    hover->shadow_size = 10.0f;
    auto pressed = std::make_shared<StyleBox>(*normal);
    pressed->bg_color = COLOR_BUTTON_PRESSED;
    pressed->border_color = COLOR_NEON;
    auto disabled = std::make_shared<StyleBox>(*normal);
    disabled->bg_color = {0.08f, 0.1f, 0.18f, 0.7f};
    disabled->border_color = {0.3f, 0.4f, 0.55f, 0.25f};
    button.normal = normal;
    button.hover = hover;
    button.pressed = pressed;
    button.disabled = disabled;
    // A focused button shows no focus ring.
    button.focus = std::make_shared<StyleBox>(StyleBox::make_empty());

    theme->panel_container.panel = make_panel_box();

    Theme::SliderLook& slider = theme->slider;
    slider.slider = slider_box({0.1f, 0.13f, 0.24f, 0.9f}, {0.0f, 5.0f, 0.0f, 5.0f});
    slider.grabber_area = slider_box(COLOR_NEON, {});
    // The same box, not a copy: a change to one shows in both.
    slider.grabber_area_highlight = slider.grabber_area;
    slider.grabber = _make_grabber_texture();
    slider.grabber_highlight = slider.grabber;

    _cached = std::move(theme);
    return _cached;
}

void UITheme::set_text_size(int step) {
    const int last = static_cast<int>(TEXT_SCALES.size()) - 1;
    _text_scale = TEXT_SCALES[static_cast<std::size_t>(std::clamp(step, 0, last))];
    // Changed in place, because screens already hold this theme and would not see a new one.
    if (_cached) _cached->text_scale = _text_scale;
}

// Whoever still holds the old theme or fonts keeps them alive, but a later set_text_size no longer
// reaches that theme.
void UITheme::clear_caches() {
    _cached.reset();
    _font_regular.reset();
    _font_bold.reset();
    _text_scale = TEXT_SCALES[0];
}

std::shared_ptr<Texture> UITheme::_make_grabber_texture() {
    constexpr int SIZE = 30;
    const glm::vec2 centre(15.0f, 15.0f);
    constexpr float RADIUS = 15.0f;
    std::vector<std::uint8_t> rgba(SIZE * SIZE * 4, 0);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            // Measured from the pixel's middle, as a share of the radius. The corner pixel (0, 0)
            // lies about 20.5 from the centre, so d is 1.37 and it stays transparent.
            const float d = glm::distance(glm::vec2(x + 0.5f, y + 0.5f), centre) / RADIUS;
            if (d > 1.0f) continue;  // fully transparent black
            // Opaque up to three quarters of the radius, then fading to nothing at the rim.
            const float alpha = std::clamp(1.0f - smoothstep(0.75f, 1.0f, d), 0.0f, 1.0f);
            // Falls from 1 at the centre to 0.1 at the rim, so the mix below goes from 60 % white
            // to 6 %.
            const float core = std::clamp(1.0f - 0.9f * d, 0.0f, 1.0f);
            const glm::vec3 neon(COLOR_NEON);
            const glm::vec3 color = neon + (glm::vec3(1.0f) - neon) * 0.6f * core;
            // Rows follow one another with four bytes a pixel: x = 2, y = 1 starts at (30 + 2) * 4
            // = 128.
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * SIZE + x) * 4];
            pixel[0] = to_byte(color.r);
            pixel[1] = to_byte(color.g);
            pixel[2] = to_byte(color.b);
            pixel[3] = to_byte(alpha);
        }
    }
    auto texture = std::make_shared<Texture>(SIZE, SIZE, std::move(rgba));
    texture->repeat = false;
    texture->mipmaps = false;
    return texture;
}
