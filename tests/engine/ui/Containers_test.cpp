/*
 * Checks where controls land when containers lay them out, and which minimum sizes the containers
 * report to their own parents. The layout tests build controls under a canvas layer, then run
 * gui.layout() to have containers place their children, or read the rect at once where anchors and
 * offsets alone decide it. Expected numbers are in the layer's UI pixels, not window pixels.
 * Further tests cover text shaping, moves between parents and what a child sees during teardown.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/CenterContainer.h"
#include "engine/ui/Font.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Label.h"
#include "engine/ui/MarginContainer.h"
#include "engine/ui/PanelContainer.h"
#include "engine/ui/VBoxContainer.h"

// GoogleTest finds this by argument-dependent lookup and uses it to print rects in failures, so it
// has to stay outside the unnamed namespace, beside Rect2.
void PrintTo(const Rect2& rect, std::ostream* out) {
    *out << "(" << rect.position.x << ", " << rect.position.y << ") " << rect.size.x << " x "
         << rect.size.y;
}

namespace {

// A 720 x 1280 layer (a 1080 x 1920 window) with a full-screen root.
struct Layout : ::testing::Test {
    // The order of these members matters: each is built from ones above it and destroyed before
    // them.
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    Gui gui{tree};
    CanvasLayer& layer = tree.root().create_child<CanvasLayer>("UI");
    Control& root = layer.create_child<Control>("Root");

    Layout() {
        tree.input().set_view_size({1080.0f, 1920.0f});
        root.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    }
    // Returns the child by its own type, so that a test can go on to set container fields such as
    // separation.
    template <typename T = Control>
    T& sized(Control& parent, const char* name, glm::vec2 minimum) {
        T& control = parent.create_child<T>(name);
        control.custom_minimum_size = minimum;
        return control;
    }
};

TEST_F(Layout, TheLayerScalesTheWindowToAShortSideOf720) {
    // The short side sets the scale: 1080 / 720 = 1.5, and 1920 / 1.5 = 1280 gives the height. In
    // the wide window the height is the short side, so the scale becomes 1.
    EXPECT_FLOAT_EQ(layer.scale(), 1.5f);
    EXPECT_EQ(root.get_global_rect(), (Rect2{{0, 0}, {720, 1280}}));
    tree.input().set_view_size({1280.0f, 720.0f});
    EXPECT_FLOAT_EQ(layer.scale(), 1.0f);
    EXPECT_EQ(root.get_global_rect(), (Rect2{{0, 0}, {1280, 720}}));
}

TEST_F(Layout, AStackGivesSpareRoomToExpandingChildrenAndPlacesThemAcross) {
    auto& stack = sized<VBoxContainer>(root, "Stack", {0, 0});
    stack.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    stack.separation = 10;
    auto& top = sized(stack, "Top", {100, 40});
    auto& middle = sized(stack, "Middle", {50, 20});
    // The only child that expands, so it gets all the spare height on top of its own minimum of
    // 20.
    middle.size_flags_vertical = Control::SIZE_FILL | Control::SIZE_EXPAND;
    auto& bottom = sized(stack, "Bottom", {300, 60});
    bottom.size_flags_horizontal = Control::SIZE_SHRINK_CENTER;
    auto& hidden = sized(stack, "Hidden", {10, 500});
    // Hidden, it adds neither its 500 of height nor a third gap.
    hidden.hide();
    gui.layout();
    EXPECT_EQ(top.get_global_rect(), (Rect2{{0, 0}, {720, 40}}));
    // 1280 less 120 taken and two gaps of 10: the other 1140 go to the middle.
    EXPECT_EQ(middle.get_global_rect(), (Rect2{{0, 50}, {720, 1160}}));
    // It keeps its own width and is centred: (720 - 300) / 2 = 210. Its top is 50 + 1160 + 10 =
    // 1220.
    EXPECT_EQ(bottom.get_global_rect(), (Rect2{{210, 1220}, {300, 60}}));
    // The widest visible child gives 300; the heights 40 + 20 + 60 and two gaps give 140.
    EXPECT_EQ(stack.get_combined_minimum_size(), glm::vec2(300, 140));
}

TEST_F(Layout, WithoutExpandingChildrenTheGroupSitsWhereTheStackAligns) {
    auto& stack = sized<VBoxContainer>(root, "Stack", {0, 0});
    stack.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    stack.separation = 0;
    stack.alignment = BoxContainer::Alignment::END;
    auto& only = sized(stack, "Only", {10, 80});
    gui.layout();
    // The spare 1280 - 80 = 1200 stays empty above the group, while across the stack the child
    // still fills the width.
    EXPECT_EQ(only.get_global_rect(), (Rect2{{0, 1200}, {720, 80}}));
}

TEST_F(Layout, APanelInTheCentreTakesItsContentPlusItsBoxMargins) {
    auto& center = sized<CenterContainer>(root, "Center", {0, 0});
    center.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    // This minimum wins over what the content asks for, which is 200 + 5 + 15 + 30 + 30 = 280.
    auto& panel = sized<PanelContainer>(center, "Panel", {420, 0});
    auto box = std::make_shared<StyleBox>();
    box->content_margin = Sides::all(30);
    panel.style_override = box;
    auto& margin = sized<MarginContainer>(panel, "Margin", {0, 0});
    margin.margins = Sides{5, 10, 15, 20};
    auto& content = sized(margin, "Content", {200, 100});
    gui.layout();
    // 420 wide (its own minimum), 100 + 30 + 30 + 10 + 20 high, centred in 720 x 1280.
    EXPECT_EQ(panel.get_global_rect(), (Rect2{{150, 545}, {420, 190}}));
    // Both margins add up from the panel's corner: 150 + 30 + 5 across and 545 + 30 + 10 down. The
    // width left over is 420 - 60 - 20 = 340, so the content is stretched past its 200.
    EXPECT_EQ(content.get_global_rect(), (Rect2{{185, 585}, {340, 100}}));
}

TEST_F(Layout, AControlTooSmallForItsContentGrowsFromTheEdgeItNames) {
    const struct {
        Control::Grow grow;
        float left;
    } cases[] = {
        {Control::Grow::END, 700}, {Control::Grow::BEGIN, 600}, {Control::Grow::BOTH, 650}};
    for (const auto& c : cases) {
        Control& control = root.create_child<Control>("Growing");
        control.anchor_left = control.anchor_right = 1.0f;
        // With equal anchors and offsets the control has no width of its own and sits at 720 - 20
        // = 700. The minimum of 100 then grows right from there, left to 600, or 50 each way to
        // 650.
        control.offset_left = control.offset_right = -20.0f;
        control.custom_minimum_size = {100, 10};
        control.grow_horizontal = c.grow;
        // Both edges sit 20 from the right of the 720-wide view.
        EXPECT_EQ(control.get_global_rect().position.x, c.left);
        EXPECT_EQ(control.get_global_rect().size.x, 100.0f);
        root.free_child(control);
        tree.flush_deleted();
    }
}

TEST_F(Layout, ALabelIsShapedOncePerChangeOfItsTextNotPerFrame) {
    auto& label = root.create_child<Label>("Score", "0");
    label.font_override =
        Font::load_file(std::string(ZARVEL_SOURCE_ROOT) + "/assets/fonts/Vazir.ttf");
    for (int i = 0; i < 10; ++i)
        gui.layout();
    const glm::vec2 one_digit = label.get_combined_minimum_size();
    EXPECT_EQ(label.shape_count(), 1u);
    for (int i = 0; i < 10; ++i) {
        label.set_text("120");  // the same text again changes nothing
        gui.layout();
    }
    // One more than before: the first "120" shapes the text again, the nine repeats do not.
    EXPECT_EQ(label.shape_count(), 2u);
    EXPECT_GT(label.get_combined_minimum_size().x, 2.5f * one_digit.x);
    EXPECT_EQ(label.get_combined_minimum_size().y, one_digit.y);
}

TEST_F(Layout, AControlMovedToAnotherStackIsPlacedThereAndTakesItsTheme) {
    auto& left = sized<VBoxContainer>(root, "Left", {0, 0});
    left.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    left.separation = 0;
    auto& right = sized<VBoxContainer>(root, "Right", {0, 0});
    right.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    // The right edge stays at 720, so this leaves a width of 320.
    right.offset_left = 400;
    right.separation = 0;
    auto themed = std::make_shared<Theme>();
    themed->language = "fa";
    right.theme = themed;
    sized(left, "First", {10, 100});
    // A plain node among the controls: neither placed nor in the way.
    left.create_child<Node>("Plain").create_child<Control>("UnderPlain").custom_minimum_size = {10,
                                                                                                30};
    auto& moving = sized(left, "Moving", {10, 50});
    auto& after = sized(left, "After", {10, 70});
    sized(right, "Resident", {10, 20});
    gui.layout();
    EXPECT_EQ(after.get_global_rect().position.y, 150.0f) << "the plain node takes no room";
    EXPECT_EQ(moving.theme_language(), "");

    // Ownership passes from one stack to the other as a unique_ptr, so `moving` refers to the same
    // control throughout.
    right.add_child(left.remove_child(moving));
    gui.layout();
    EXPECT_EQ(moving.parent_control(), &right);
    // It goes below Resident, which is 20 high, and takes the width of its new stack.
    EXPECT_EQ(moving.get_global_rect(), (Rect2{{400, 20}, {320, 50}}));
    EXPECT_EQ(after.get_global_rect().position.y, 100.0f) << "the old stack closed the gap";
    EXPECT_EQ(left.get_combined_minimum_size().y, 170.0f);
    EXPECT_EQ(right.get_combined_minimum_size().y, 70.0f);
    EXPECT_EQ(moving.theme_language(), "fa");

    // Holding the pointer keeps the control alive; if it were dropped, `moving` would dangle in
    // the checks below.
    std::unique_ptr<Node> taken = right.remove_child(moving);
    EXPECT_EQ(moving.parent_control(), nullptr);
    EXPECT_EQ(moving.theme_language(), "") << "alone it has no parent's theme";
    gui.layout();
    EXPECT_EQ(right.get_combined_minimum_size().y, 20.0f);
}

// Notes what it sees of its parent as it is destroyed.
struct WatchingControl : Control {
    // Points at a variable of the test, which must outlive this control because the destructor
    // writes through it.
    const Control** seen;
    explicit WatchingControl(const Control** seen) : Control("Watching"), seen(seen) {}
    ~WatchingControl() override { *seen = parent_control(); }
};

TEST(ControlTeardown, AChildDestroyedWithItsParentSeesNoParentControl) {
    const Control unseen("Unseen");
    // Starts at a control that is neither null nor the parent, so a null afterwards proves that
    // the destructor ran and wrote it.
    const Control* seen = &unseen;
    {
        Control parent("Parent");
        parent.create_child<WatchingControl>(&seen);
    }
    EXPECT_EQ(seen, nullptr) << "the parent's control part is gone by then";
}

}  // namespace
