#pragma once

#include <array>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Font;
class Texture;
struct StyleBox;
struct Theme;

// One look for every screen: a dark translucent navy with cyan neon borders and
// glows, a Persian font in a regular and a bold cut, styled buttons, panels and
// sliders. Only class-wide constants, caches and operations; no object of it is made.
// The fonts and the theme are built on first use and shared until the main scene
// ends and empties the caches.
class UITheme {
public:
    UITheme() = delete;

    static constexpr glm::vec4 COLOR_NEON{0.35f, 0.85f, 1.0f, 1.0f};
    static constexpr glm::vec4 COLOR_TEXT{0.9f, 0.95f, 1.0f, 1.0f};
    static constexpr glm::vec4 COLOR_PANEL{0.05f, 0.07f, 0.15f, 0.92f};
    static constexpr glm::vec4 COLOR_PANEL_BORDER{0.35f, 0.85f, 1.0f, 0.55f};
    static constexpr glm::vec4 COLOR_BUTTON{0.1f, 0.15f, 0.3f, 0.96f};
    static constexpr glm::vec4 COLOR_BUTTON_HOVER{0.16f, 0.26f, 0.48f, 0.98f};
    static constexpr glm::vec4 COLOR_BUTTON_PRESSED{0.22f, 0.55f, 0.78f, 1.0f};
    static constexpr glm::vec4 COLOR_BUTTON_BORDER{0.35f, 0.75f, 1.0f, 0.45f};

    static constexpr std::string_view FONT_DIR = "assets/fonts/";
    // What the text-size setting's three steps multiply every font size by.
    static constexpr std::array<float, 3> TEXT_SCALES{1.0f, 1.2f, 1.4f};

    static std::shared_ptr<Font> get_font();
    static std::shared_ptr<Font> get_bold_font();
    // A new panel box: COLOR_PANEL behind a `border`-coloured border, with a glow of the
    // border's colour when `glow`.
    static std::shared_ptr<StyleBox> make_panel_box(glm::vec4 border = COLOR_PANEL_BORDER,
                                                    bool glow = true);
    // Built on the first call; every later call returns the same theme.
    static std::shared_ptr<const Theme> get_theme();
    // Every screen's text follows at once, the theme being shared; a step out of range
    // counts as the nearest one.
    static void set_text_size(int step);
    static float text_scale() { return _text_scale; }
    // Empties the theme and the two fonts, and goes back to the first text size; the
    // next call builds them afresh.
    static void clear_caches();

private:
    // FONT_DIR + `file_name` when it loads as a font, else the first of `sys_names`
    // that the system has, else the toolkit's own font.
    static std::shared_ptr<Font> _load_font(std::string_view file_name,
                                            const std::vector<std::string>& sys_names);
    // A 30 x 30 soft neon disc, whitish at the centre.
    static std::shared_ptr<Texture> _make_grabber_texture();

    static inline std::shared_ptr<Theme> _cached;
    static inline float _text_scale = TEXT_SCALES[0];
    static inline std::shared_ptr<Font> _font_regular;
    static inline std::shared_ptr<Font> _font_bold;
};
