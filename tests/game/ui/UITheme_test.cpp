/*
 * Checks the look that the game's UI shares: the pixels of the slider grabber, the caching of
 * theme and fonts, the panel boxes, a disabled button and the fallback for unusable font files.
 * The theme and the fonts sit in static caches that outlive a single test, so the fixture empties
 * them before and after each one. That order matters most for the font test, which swaps the asset
 * root and then asks for fonts: a cached font would hide the bad file. The button test builds a
 * small scene tree of its own and moves the pointer through it.
 */
#include "game/ui/UITheme.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/AssetRoot.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/Gui.h"
#include "engine/ui/StyleBox.h"
#include "engine/ui/Theme.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace {

// Each test starts and ends with empty caches, as the main scene leaves them.
struct UIThemeTest : ::testing::Test {
    void SetUp() override { UITheme::clear_caches(); }
    void TearDown() override { UITheme::clear_caches(); }
};

struct GrabberPixel : NamedCase<GrabberPixel> {
    int x, y;
    glm::vec4 rgba;  // 0 to 1
};

class Grabber : public UIThemeTest, public ::testing::WithParamInterface<GrabberPixel> {};

TEST_P(Grabber, IsASoftNeonDiscDrawnPixelByPixel) {
    const std::shared_ptr<Texture> grabber = UITheme::get_theme()->slider.grabber;
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(grabber->width(), 30);
    ASSERT_EQ(grabber->height(), 30);
    EXPECT_FALSE(grabber->mipmaps);
    const GrabberPixel& expected = GetParam();
    // Rows are 30 pixels of four bytes each, so pixel (15, 15) starts at byte (15 * 30 + 15) * 4 =
    // 1860.
    const std::uint8_t* pixel = &grabber->rgba()[(expected.y * 30 + expected.x) * 4];
    for (int channel = 0; channel < 4; ++channel) {
        // The tolerance is a little over half a byte step, enough for rounding to 8 bits and for
        // the four decimals of the expected values.
        EXPECT_NEAR(pixel[channel] / 255.0f, expected.rgba[channel], 0.6f / 255.0f)
            << "channel " << channel;
    }
}

// Distances run from a pixel's middle to the point (15, 15), in units of the radius 15. Pixels 14
// and 15 lie equally far from it and so share a colour, while (3, 3) is 11.5 off on both axes, d =
// 1.08, and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Pixels, Grabber,
    ::testing::Values(GrabberPixel{"NearTheCentre", 14, 14, {0.7235f, 0.9362f, 1.0f, 1.0f}},
                      GrabberPixel{"AtTheCentre", 15, 15, {0.7235f, 0.9362f, 1.0f, 1.0f}},
                      // d = 0.967: nearly faded, pure-ish neon at the rim.
                      GrabberPixel{"AtTheLeftRim", 0, 15, {0.4000f, 0.8615f, 1.0f, 0.047f}},
                      GrabberPixel{"JustOutside", 3, 3, {0, 0, 0, 0}},
                      GrabberPixel{"TopLeftCorner", 0, 0, {0, 0, 0, 0}},
                      GrabberPixel{"TopRightCorner", 29, 0, {0, 0, 0, 0}},
                      GrabberPixel{"BottomLeftCorner", 0, 29, {0, 0, 0, 0}},
                      GrabberPixel{"BottomRightCorner", 29, 29, {0, 0, 0, 0}}),
    CaseName());

TEST_F(UIThemeTest, TheThemeIsBuiltOnceUntilTheCachesAreEmptied) {
    const auto first = UITheme::get_theme();
    EXPECT_EQ(UITheme::get_theme(), first);
    EXPECT_EQ(first->button.font, UITheme::get_bold_font());
    EXPECT_EQ(first->default_font, UITheme::get_font());
    UITheme::clear_caches();
    const auto second = UITheme::get_theme();
    // first is still held here, so the new theme cannot land at its address. That makes unequal
    // pointers proof of a rebuild.
    EXPECT_NE(second, first);
    EXPECT_NE(second->slider.grabber, first->slider.grabber);
    EXPECT_EQ(UITheme::get_theme(), second);
}

TEST_F(UIThemeTest, APanelBoxGlowsInItsBorderColourUnlessAskedNotTo) {
    const auto glowing = UITheme::make_panel_box();
    EXPECT_TRUE(glowing->has_shadow());
    EXPECT_EQ(glowing->shadow_color, glm::vec4(0.35f, 0.85f, 1.0f, 0.3f));
    EXPECT_EQ(glowing->shadow_size, 16.0f);
    EXPECT_EQ(glowing->content_margin, Sides::all(30.0f));
    const glm::vec4 gold(1.0f, 0.84f, 0.3f, 1.0f);
    // The second argument switches off the glow alone; the border still takes the colour that was
    // passed.
    const auto plain = UITheme::make_panel_box(gold, false);
    EXPECT_FALSE(plain->has_shadow());
    EXPECT_EQ(plain->border_color, gold);
    EXPECT_NE(UITheme::make_panel_box(), glowing);  // a new box every call
}

TEST_F(UIThemeTest, ADisabledButtonIsDimAndDoesNotLightUpUnderThePointer) {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    Gui gui{tree};
    tree.input().set_view_size({1280.0f, 720.0f});
    Button& button = tree.root().create_child<Button>("Buy", "خرید — 110");
    button.theme = UITheme::get_theme();
    button.set_size({300.0f, 64.0f});
    // Copies the box and the colour by value, so the normal look can still be compared after the
    // button has changed state.
    const auto look = [&] { return std::pair{*button.style_box(), button.font_color()}; };
    const auto normal = look();
    // The button covers 300 by 64 from the origin: (100, 30) is on it, and (900, 500) further down
    // is well off it.
    InputEventMouseMotion over({100.0f, 30.0f}, {1.0f, 0.0f});
    tree.dispatch_input(over);
    EXPECT_EQ(button.style_box()->bg_color, UITheme::COLOR_BUTTON_HOVER);
    EXPECT_EQ(button.font_color(), glm::vec4(1.0f));
    EXPECT_TRUE(button.style_box()->has_shadow());
    // Disabled while the pointer still rests on it, so the dim look has to win over the hover
    // look.
    button.disabled = true;
    EXPECT_EQ(button.style_box()->bg_color, glm::vec4(0.08f, 0.1f, 0.18f, 0.7f));
    EXPECT_EQ(button.font_color(), glm::vec4(0.55f, 0.62f, 0.75f, 0.6f));
    EXPECT_FALSE(button.style_box()->has_shadow());
    button.disabled = false;
    InputEventMouseMotion away({900.0f, 500.0f}, {1.0f, 0.0f});
    tree.dispatch_input(away);
    EXPECT_EQ(look().first.bg_color, normal.first.bg_color);
    EXPECT_EQ(look().second, UITheme::COLOR_TEXT);
}

TEST_F(UIThemeTest, AFontFileThatDoesNotLoadGivesWayToASystemFamily) {
    TempDir assets;
    std::filesystem::create_directories(assets.path() / "assets/fonts");
    std::ofstream(assets.path() / "assets/fonts/Vazir.ttf") << "not a font";
    ScopedAssetRoot root(assets.path());  // and no bold file at all
    // The two fonts fail in different ways, the regular one by a file that is no font and the bold
    // one by having no file. Both must still end with a usable face.
    for (const auto& font : {UITheme::get_font(), UITheme::get_bold_font()}) {
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->has_face());
        // This machine has none of the first four; the set-up installs the fifth.
        EXPECT_EQ(font->name(), "Noto Sans Arabic");
    }
}

}  // namespace
