#include "engine/ui/UiRenderer.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/CenterContainer.h"
#include "engine/ui/ColorRect.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PanelContainer.h"
#include "engine/ui/VBoxContainer.h"
#include "engine/ui/Button.h"
#include "engine/ui/HSlider.h"
#include "support/UiWindow.h"

namespace {

struct UiFixture : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Gui gui{tree};
    CanvasLayer& layer = tree.root().create_child<CanvasLayer>("UI");
    ColorRect& backdrop = layer.create_child<ColorRect>("Backdrop", glm::vec4(0, 0, 0, 1));

    UiFixture() { backdrop.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT); }
};

TEST_F(UiFixture, Sample) {
    UiWindow window(tree, {1280, 720});
    ASSERT_TRUE(window.ok()) << window.error();
    auto& center = layer.create_child<CenterContainer>("Center");
    center.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    auto& panel = center.create_child<PanelContainer>("Panel");
    auto box = std::make_shared<StyleBox>();
    box->bg_color = {0.05f, 0.07f, 0.15f, 0.92f};
    box->border_width = Sides::all(2);
    box->border_color = {0.35f, 0.85f, 1.0f, 0.55f};
    box->corner_radius = 26;
    box->content_margin = Sides::all(30);
    box->shadow_color = {0.35f, 0.85f, 1.0f, 0.3f};
    box->shadow_size = 16;
    panel.style_override = box;
    panel.custom_minimum_size = {420, 0};
    auto& stack = panel.create_child<VBoxContainer>("Box");
    stack.separation = 20;
    auto& title = stack.create_child<Label>("Title", "مکث");
    title.font_size_override = 54;
    title.horizontal_alignment = HorizontalAlignment::CENTER;
    auto& line = stack.create_child<Label>("Line", "امتیاز این دور: 850");
    line.horizontal_alignment = HorizontalAlignment::CENTER;
    auto& button = stack.create_child<Button>("Resume", "ادامه");
    button.custom_minimum_size = {300, 64};
    button.size_flags_horizontal = Control::SIZE_SHRINK_CENTER;
    auto& slider = stack.create_child<HSlider>("Slider");
    slider.custom_minimum_size = {400, 44};
    slider.set_value(40);
    auto theme = std::make_shared<Theme>();
    theme->default_font = Font::load_file(std::string(ZARVEL_SOURCE_ROOT) + "/assets/fonts/Vazir.ttf");
    theme->default_font_size = 30;
    layer.child(1)->set_name("Center");
    center.theme = theme;
    gui.layout();
    const Image image = window.draw();
    UiWindow::save(image, "ui_sample");
}

}  // namespace
