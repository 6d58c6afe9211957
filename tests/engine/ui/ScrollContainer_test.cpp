/*
 * Builds a small scene on a simulated clock, fills the scroll container with rows, and checks
 * sizes, scroll offset, drawn quads and hit results against figures worked out by hand. Mouse
 * events go in through the tree, and the scroll offset is then read back from the container.
 * Rectangles follow from a layout pass, so the input helpers lay out after each event, while tests
 * that add rows, change a property or call set_scroll do it themselves before they measure.
 */
#include "engine/ui/ScrollContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/input/InputEventMouseWheel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/ColorRect.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Theme.h"
#include "engine/ui/VBoxContainer.h"

namespace {

// A 720 x 720 view holding, at (100, 100), a scroll container that keeps 220 pixels of
// the view for what lies around it (so it is at most 500 tall) over a stack of 100-pixel
// rows.
struct ScrollFixture : ::testing::Test {
    // Declaration order matters here: the tree is built on the clock, the input and the gui on the
    // tree, and the three references name nodes created under its root.
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    Gui gui{tree};
    CanvasLayer& layer = tree.root().create_child<CanvasLayer>("UI");
    ScrollContainer& scroll = layer.create_child<ScrollContainer>("Scroll");
    VBoxContainer& rows = scroll.create_child<VBoxContainer>("Rows");

    ScrollFixture() {
        tree.input().set_view_size({720.0f, 720.0f});
        scroll.view_reserve = 220.0f;
        scroll.set_position({100.0f, 100.0f});
        rows.separation = 0.0f;
    }
    void add_rows(int count) {
        for (int added = 0; added < count; ++added) {
            // The number comes from the rows already there, so names run on over several calls:
            // adding 3 and then 7 gives Row0 to Row9.
            auto& row = rows.create_child<ColorRect>("Row" + std::to_string(rows.child_count()),
                                                     glm::vec4(1.0f));
            row.custom_minimum_size = {300.0f, 100.0f};
            // As a list's rows are: a drag that starts on them scrolls.
            row.mouse_filter = Control::MouseFilter::PASS;
        }
    }
    void lay_out() { gui.layout(); }
    Rect2 rect_of(const Control& control) const { return control.get_global_rect(); }
    void wheel(float notches, glm::vec2 at = {200.0f, 300.0f}) {
        InputEventMouseWheel turn(at, notches);
        tree.dispatch_input(turn);
        lay_out();
    }
    void press(bool down, glm::vec2 at) {
        InputEventMouseButton button(InputEventMouseButton::LEFT, down, at);
        tree.dispatch_input(button);
        lay_out();
    }
    void move(glm::vec2 at) {
        // The second argument stays empty, so the distance a drag scrolls has to come from the
        // positions alone.
        InputEventMouseMotion motion(at, {});
        tree.dispatch_input(motion);
        lay_out();
    }
};

}  // namespace

TEST_F(ScrollFixture, AShortChildTakesItsOwnRoomALongOneScrollsWithinTheViewLessTheReserve) {
    add_rows(3);
    lay_out();
    // Three rows need 300 pixels, under the limit of 720 - 220 = 500, so there is no scrolling and
    // no gutter widens the 300.
    EXPECT_EQ(rect_of(scroll).size, glm::vec2(300.0f, 300.0f));
    EXPECT_EQ(scroll.max_scroll(), 0.0f);

    add_rows(7);
    lay_out();
    // 500 tall; a gutter for the bar beside the rows.
    EXPECT_EQ(rect_of(scroll).size.y, 500.0f);
    EXPECT_EQ(rect_of(scroll).size.x,
              300.0f + ScrollContainer::BAR_GAP + ScrollContainer::BAR_WIDTH);
    // Ten rows are 1000 tall and 500 of that shows, which leaves 500 to scroll; the 800 asked for
    // next is cut back to it.
    EXPECT_EQ(scroll.max_scroll(), 500.0f);
    scroll.set_scroll(800.0f);
    EXPECT_EQ(scroll.scroll(), 500.0f);
    lay_out();
    // At the full offset the last row ends exactly where the container does, at y = 100 + 500 =
    // 600.
    EXPECT_EQ(rect_of(*rows.get_node_as<Control>("Row9")).end().y, rect_of(scroll).end().y);
}

TEST_F(ScrollFixture, TheTextReserveGrowsWithTheThemesTextScale) {
    add_rows(10);
    scroll.view_reserve = 120.0f;
    scroll.text_reserve = 100.0f;
    lay_out();
    // Both reserves come off the view: 720 - 120 - 100 = 500. With a text scale of 1.5 only the
    // second grows, to 150, which leaves 450.
    EXPECT_EQ(rect_of(scroll).size.y, 500.0f);
    auto theme = std::make_shared<Theme>();
    theme->text_scale = 1.5f;
    scroll.theme = theme;
    lay_out();
    EXPECT_EQ(rect_of(scroll).size.y, 450.0f);
}

TEST_F(ScrollFixture, TheWheelAndADragScrollItAndAButtonKeepsItsOwnPress) {
    add_rows(10);
    auto& button = rows.create_child<Button>("Button");
    button.custom_minimum_size = {300.0f, 100.0f};
    int presses = 0;
    auto pressed = button.pressed.connect([&] { ++presses; });
    lay_out();

    wheel(-2.0f);
    EXPECT_EQ(scroll.scroll(), 2 * ScrollContainer::WHEEL_STEP);
    wheel(5.0f);
    EXPECT_EQ(scroll.scroll(), 0.0f) << "not above the top";

    // The press lands on a row, whose PASS filter lets the container take the drag. Moving up from
    // 400 to 250 scrolls by the same 150 pixels.
    press(true, {200.0f, 400.0f});
    move({200.0f, 250.0f});
    EXPECT_EQ(scroll.scroll(), 150.0f);
    // Ten rows and the button make 1100 pixels, so the offset ends at 600 although the pointer has
    // gone 1300 up and far outside the container.
    move({200.0f, -900.0f});
    EXPECT_EQ(scroll.scroll(), scroll.max_scroll()) << "not below the end";
    press(false, {200.0f, -900.0f});

    // The button, now in view at the bottom, takes its press; the list stays put.
    const Rect2 at = rect_of(button);
    ASSERT_LE(at.end().y, rect_of(scroll).end().y + 0.5f);
    const glm::vec2 middle = at.position + at.size * 0.5f;
    const float before = scroll.scroll();
    // The button is 100 tall, so 80 above its middle is 30 past its top edge, on the row before
    // it.
    const glm::vec2 above = middle - glm::vec2(0.0f, 80.0f);
    press(true, middle);
    move(above);
    press(false, above);
    EXPECT_EQ(scroll.scroll(), before);
    EXPECT_EQ(presses, 0) << "released off the button";
    press(true, middle);
    press(false, middle);
    EXPECT_EQ(presses, 1);
}

TEST_F(ScrollFixture, WhatItCutsOffIsNeitherDrawnNorPressed) {
    add_rows(10);
    lay_out();
    // Row 1 now spans y = 50 to 150 and row 6 spans 550 to 650, while the container shows 100 to
    // 600.
    scroll.set_scroll(150.0f);
    lay_out();

    GlyphAtlas atlas;
    Canvas canvas(atlas);
    canvas.begin({720.0f, 720.0f});
    canvas.draw_tree(layer);
    // Rows 1 to 6 show, the first and the last of them in part; everything drawn lies
    // inside the container.
    const Rect2 window = rect_of(scroll);
    int quads = 0;
    // Starts at the bottom edge and only moves up, so if nothing were drawn the comparison with
    // the top edge would fail.
    float top = window.end().y;
    for (const Canvas::Batch& batch : canvas.batches()) {
        if (batch.kind != Canvas::SOLID) continue;
        for (std::uint32_t quad = batch.first_quad; quad < batch.first_quad + batch.quad_count;
             ++quad) {
            ++quads;
            for (int corner = 0; corner < 4; ++corner) {
                // Batches index quads in one shared vertex array, four vertices to a quad.
                const glm::vec2 point = canvas.vertices()[quad * 4 + corner].position;
                EXPECT_GE(point.y, window.position.y);
                EXPECT_LE(point.y, window.end().y);
                top = std::min(top, point.y);
            }
        }
    }
    EXPECT_EQ(quads, 6);
    EXPECT_EQ(top, window.position.y) << "row 1, cut at the top";

    // Row 0 lies above the window: a press there is not the row's.
    auto* row0 = rows.get_node_as<Control>("Row0");
    row0->mouse_filter = Control::MouseFilter::STOP;
    EXPECT_NE(gui.control_at({200.0f, rect_of(*row0).position.y + 10.0f}), row0);
}
