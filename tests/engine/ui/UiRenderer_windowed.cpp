/*
 * Draws a scene into a window, reads the image back and checks single pixels, the extent of a
 * colour or the amount of ink. Each test opens its window on the fixture's tree before it draws,
 * and the one that compares window sizes also runs the layout after each window is opened, so that
 * the panel is placed for that size. The coordinates in the checks are pixels of the image,
 * counted from its top left corner.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/CenterContainer.h"
#include "engine/ui/ColorRect.h"
#include "engine/ui/Font.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PanelContainer.h"
#include "engine/ui/UiRenderer.h"
#include "support/UiWindow.h"

namespace {

// A layer over a black backdrop.
struct UiDrawing : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    Gui gui{tree};
    CanvasLayer& layer = tree.root().create_child<CanvasLayer>("UI");

    UiDrawing() {
        // Opaque black gives every spot that nothing else covers a known value, which the corner,
        // shadow and ink checks rely on.
        auto& backdrop = layer.create_child<ColorRect>("Backdrop", glm::vec4(0, 0, 0, 1));
        backdrop.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    }
    Panel& panel(const char* name, Rect2 rect, const StyleBox& box) {
        Panel& panel = layer.create_child<Panel>(name);
        panel.set_position(rect.position);
        panel.set_size(rect.size);
        // The panel gets its own copy of the box, so a caller may change or drop the one it
        // passed.
        panel.style_override = std::make_shared<StyleBox>(box);
        return panel;
    }
};

// The bounding box of the pixels that are mostly blue.
Rect2 blue_area(const Image& image) {
    // Both corners start inverted, so the first blue pixel sets them. With none, a 1280 x 720
    // image gives a size of -1280 x -720, which matches no expected rectangle.
    glm::ivec2 low(image.width, image.height), high(-1);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const glm::ivec4 pixel = UiWindow::pixel(image, x, y);
            if (pixel.b > 200 && pixel.r < 60 && pixel.g < 60) {
                low = glm::min(low, glm::ivec2(x, y));
                high = glm::max(high, glm::ivec2(x, y));
            }
        }
    }
    // Both corners are pixels inside the area, hence the one added: columns 430 to 849 are 420
    // wide.
    return {glm::vec2(low), glm::vec2(high - low + 1)};
}

TEST_F(UiDrawing, AStyledBoxHasItsBackgroundBorderRoundCornersAndShadow) {
    UiWindow window(tree, {1280, 720});
    ASSERT_TRUE(window.ok()) << window.error();
    StyleBox bordered;
    bordered.bg_color = {0, 0, 1, 1};
    // The border lies inside the rectangle: on the left it covers x = 100 to 103, at the bottom y
    // = 196 to 199.
    bordered.border_width = Sides::all(4);
    bordered.border_color = {1, 0, 0, 1};
    bordered.corner_radius = 20;
    panel("Bordered", {{100, 100}, {200, 100}}, bordered);
    StyleBox glowing;
    glowing.bg_color = {0, 0, 1, 1};
    glowing.shadow_color = {0, 1, 0, 1};
    glowing.shadow_size = 16;
    panel("Glowing", {{500, 100}, {200, 100}}, glowing);
    const Image image = window.draw();
    UiWindow::save(image, "ui_styled_boxes");

    EXPECT_EQ(UiWindow::pixel(image, 200, 150), glm::ivec4(0, 0, 255, 255));  // inside
    EXPECT_EQ(UiWindow::pixel(image, 101, 150), glm::ivec4(255, 0, 0, 255));  // left border
    EXPECT_EQ(UiWindow::pixel(image, 200, 198), glm::ivec4(255, 0, 0, 255));  // bottom border
    // The corner's circle is centred on (120, 120) with radius 20; this pixel is about 25 away, so
    // the backdrop shows.
    EXPECT_EQ(UiWindow::pixel(image, 102, 102), glm::ivec4(0, 0, 0, 255));    // cut corner
    EXPECT_EQ(UiWindow::pixel(image, 90, 150), glm::ivec4(0, 0, 0, 255));     // no shadow
    EXPECT_EQ(UiWindow::pixel(image, 600, 150), glm::ivec4(0, 0, 255, 255));
    // The glow fades with the distance from the box and is gone at its size.
    const int near = UiWindow::pixel(image, 497, 150).g;
    const int far = UiWindow::pixel(image, 508 + 200, 150).g;
    EXPECT_GT(near, 100);
    EXPECT_GT(far, 0);
    EXPECT_LT(far, near);
    EXPECT_EQ(UiWindow::pixel(image, 500 + 200 + 18, 150).g, 0);
}

TEST_F(UiDrawing, OneLayoutFillsTheSameShareOfALandscapeAndAPortraitWindow) {
    auto& center = layer.create_child<CenterContainer>("Center");
    center.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    auto& box = center.create_child<PanelContainer>("Panel");
    box.custom_minimum_size = {420, 200};
    StyleBox blue;
    blue.bg_color = {0, 0, 1, 1};
    box.style_override = std::make_shared<StyleBox>(blue);
    // The panel keeps its 420 x 200 in the first window and grows by 1080 / 720 = 1.5 to 630 x 300
    // in the second. Centring then gives the corners, such as (1080 - 630) / 2 = 225.
    const struct {
        glm::ivec2 window;
        Rect2 drawn;
    } cases[] = {{{1280, 720}, {{430, 260}, {420, 200}}}, {{1080, 1920}, {{225, 810}, {630, 300}}}};
    for (const auto& c : cases) {
        UiWindow window(tree, c.window);
        ASSERT_TRUE(window.ok()) << window.error();
        gui.layout();
        EXPECT_EQ(blue_area(window.draw()), c.drawn) << c.window.x << " x " << c.window.y;
    }
}

TEST_F(UiDrawing, TextInksOnlyItsOwnBoxAndAHiddenLabelNothing) {
    UiWindow window(tree, {1280, 720});
    ASSERT_TRUE(window.ok()) << window.error();
    auto& label = layer.create_child<Label>("Title", "پایان دور!");
    label.font_override =
        Font::load_file(std::string(ZARVEL_SOURCE_ROOT) + "/assets/fonts/Vazir-Bold.ttf");
    label.font_size_override = 54;
    label.set_position({300, 200});
    const Rect2 box = label.get_global_rect();
    const auto ink = [&](const Image& image) {
        int inside = 0, outside = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Over black, red alone tells the text; fainter edge pixels below 128 count
                // neither inside nor outside.
                if (UiWindow::pixel(image, x, y).r < 128) continue;
                (box.has_point({x + 0.5f, y + 0.5f}) ? inside : outside) += 1;
            }
        }
        return std::pair{inside, outside};
    };
    const auto [inside, outside] = ink(window.draw());
    // The lower bound keeps the next check from passing merely because no text was drawn.
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
    label.hide();
    EXPECT_EQ(ink(window.draw()).first, 0);
}

}  // namespace
