#include "engine/ui/Gui.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/InputEventKey.h"
#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/input/InputEventScreenDrag.h"
#include "engine/input/InputEventScreenTouch.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/Control.h"
#include "engine/ui/HSlider.h"

namespace {

struct Counter : Node {
    int events = 0;
    void _unhandled_input(InputEvent&) override { ++events; }
};

// A full-screen panel that lets the pointer through, holding one 100 x 50 button at
// (200, 300), as a HUD with a pause button would.
struct GuiFixture : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    Gui gui{tree};
    Counter& game = tree.root().create_child<Counter>();
    Node& layer = tree.root().create_child<Node>("UI");
    Control& panel = layer.create_child<Control>("Panel");
    Button& button = panel.create_child<Button>("Pause");
    int presses = 0;
    Signal<>::Connection connection = button.pressed.connect([this] { ++presses; });

    GuiFixture() {
        tree.input().set_view_size({720.0f, 1280.0f});
        layer.set_process_mode(Node::ProcessMode::ALWAYS);
        panel.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
        panel.mouse_filter = Control::MouseFilter::IGNORE;
        button.set_position({200.0f, 300.0f});
        button.set_size({100.0f, 50.0f});
    }
    void click(glm::vec2 at, glm::vec2 release_at) {
        InputEventMouseButton down(InputEventMouseButton::LEFT, true, at);
        tree.dispatch_input(down);
        InputEventMouseButton up(InputEventMouseButton::LEFT, false, release_at);
        tree.dispatch_input(up);
    }
};

TEST_F(GuiFixture, AnchorsAndOffsetsPlaceControls) {
    EXPECT_EQ(panel.get_global_rect(), (Rect2{{0, 0}, {720, 1280}}));
    EXPECT_EQ(button.get_global_rect(), (Rect2{{200, 300}, {100, 50}}));
    Control& bar = panel.create_child<Control>("Bar");
    bar.anchor_left = 0.5f;
    bar.anchor_right = 1.0f;
    bar.anchor_bottom = 0.25f;
    bar.offset_left = 10.0f;
    bar.offset_bottom = -20.0f;
    EXPECT_EQ(bar.get_global_rect(), (Rect2{{370, 0}, {350, 300}}));
}

TEST_F(GuiFixture, AClickOnTheButtonPressesItAndNeverReachesTheGame) {
    click({250, 320}, {250, 320});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(game.events, 0);
    // Touches over it are taken too, so the game never sees the finger.
    InputEventScreenTouch touch(0, true, {210, 310});
    tree.dispatch_input(touch);
    EXPECT_TRUE(touch.handled);
    EXPECT_EQ(game.events, 0);
}

TEST_F(GuiFixture, EventsBesideTheButtonAndKeysGoToTheGame) {
    click({199, 320}, {199, 320});
    click({300, 320}, {300, 320});  // the right edge lies outside
    InputEventKey key(SDL_SCANCODE_ESCAPE, true);
    tree.dispatch_input(key);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(game.events, 5);
}

TEST_F(GuiFixture, SlidingOffCancelsAndThePressCapturesItsRelease) {
    click({250, 320}, {600, 900});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(game.events, 0);  // the release went to the button that took the press
    // A press that began on the game stays with the game, even released on the button.
    click({600, 900}, {250, 320});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(game.events, 2);
}

TEST_F(GuiFixture, APointerPressedOnTheGameStaysWithTheGameOverAControl) {
    for (const bool finger : {false, true}) {
        game.events = 0;
        std::unique_ptr<InputEvent> events[4];
        if (finger) {
            events[0] = std::make_unique<InputEventScreenTouch>(3, true, glm::vec2(600, 900));
            events[1] = std::make_unique<InputEventScreenDrag>(3, glm::vec2(250, 320),
                                                               glm::vec2(-350, -580));
            events[2] = std::make_unique<InputEventScreenTouch>(3, false, glm::vec2(250, 320));
            // Released, the finger is no one's: a new touch over the button is the button's.
            events[3] = std::make_unique<InputEventScreenTouch>(3, true, glm::vec2(250, 320));
        } else {
            events[0] = std::make_unique<InputEventMouseButton>(InputEventMouseButton::LEFT, true,
                                                                glm::vec2(600, 900));
            events[1] =
                std::make_unique<InputEventMouseMotion>(glm::vec2(250, 320), glm::vec2(-350, -580));
            events[2] = std::make_unique<InputEventMouseButton>(InputEventMouseButton::LEFT, false,
                                                                glm::vec2(250, 320));
            // Released, hovering over the button is the button's again.
            events[3] =
                std::make_unique<InputEventMouseMotion>(glm::vec2(251, 320), glm::vec2(1, 0));
        }
        for (auto& event : events)
            tree.dispatch_input(*event);
        EXPECT_EQ(game.events, 3) << (finger ? "finger" : "mouse");
        EXPECT_TRUE(events[3]->handled) << (finger ? "finger" : "mouse");
    }
    EXPECT_EQ(presses, 0);
}

TEST_F(GuiFixture, MouseFilterDecidesWhoTakesTheEvent) {
    const struct {
        Control::MouseFilter filter;
        bool taken;
    } cases[] = {
        {Control::MouseFilter::STOP, true},
        {Control::MouseFilter::PASS, false},
        {Control::MouseFilter::IGNORE, false},
    };
    for (const auto& c : cases) {
        panel.mouse_filter = c.filter;
        InputEventMouseMotion motion({600, 900}, {1, 0});
        tree.dispatch_input(motion);
        EXPECT_EQ(motion.handled, c.taken) << static_cast<int>(c.filter);
    }
    // A button that ignores the pointer lets the click through to the game.
    panel.mouse_filter = Control::MouseFilter::IGNORE;
    button.mouse_filter = Control::MouseFilter::IGNORE;
    game.events = 0;
    click({250, 320}, {250, 320});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(game.events, 2);
}

TEST_F(GuiFixture, HiddenControlsTakeNothing) {
    panel.hide();
    click({250, 320}, {250, 320});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(game.events, 2);
}

TEST_F(GuiFixture, AnUpperSiblingCoversTheButton) {
    Control& cover = panel.create_child<Control>("Cover");
    cover.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    click({250, 320}, {250, 320});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(gui.control_at({250, 320}), &cover);
    EXPECT_EQ(game.events, 0);
}

TEST_F(GuiFixture, WhilePausedOnlyControlsThatAlwaysRunHear) {
    tree.set_paused(true);
    click({250, 320}, {250, 320});
    EXPECT_EQ(presses, 1);
    layer.set_process_mode(Node::ProcessMode::PAUSABLE);
    click({250, 320}, {250, 320});
    EXPECT_EQ(presses, 1);
}

TEST_F(GuiFixture, ACapturedButtonFreedBeforeTheReleaseIsForgotten) {
    InputEventMouseButton down(InputEventMouseButton::LEFT, true, {250, 320});
    tree.dispatch_input(down);
    button.queue_free();
    tree.flush_deleted();
    InputEventMouseButton up(InputEventMouseButton::LEFT, false, {250, 320});
    tree.dispatch_input(up);
    EXPECT_EQ(game.events, 1);
}

// A phone-sized window, 1080 x 1920 pixels: its layer is 720 x 1280 UI pixels, so every
// UI pixel is 1.5 window pixels.
struct ScaledGui : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    Gui gui{tree};
    Counter& game = tree.root().create_child<Counter>();
    CanvasLayer& layer = tree.root().create_child<CanvasLayer>("UI");
    Button& button = layer.create_child<Button>("Pause");
    HSlider& slider = layer.create_child<HSlider>("Sensitivity");
    int presses = 0;
    Signal<>::Connection connection = button.pressed.connect([this] { ++presses; });

    ScaledGui() {
        tree.input().set_view_size({1080.0f, 1920.0f});
        button.set_position({200.0f, 300.0f});
        button.set_size({100.0f, 50.0f});
        // A track of 416 UI pixels whose grabber (the toolkit's, 16 wide) travels 400:
        // from 0.4 to 2.0 in steps of 0.1, one step is 25 UI pixels.
        slider.set_position({100.0f, 600.0f});
        slider.set_size({416.0f, 40.0f});
        slider.min_value = 0.4;
        slider.max_value = 2.0;
        slider.step = 0.1;
        slider.set_value_no_signal(1.0);
    }
    void mouse(bool pressed, glm::vec2 window_position) {
        InputEventMouseButton event(InputEventMouseButton::LEFT, pressed, window_position);
        tree.dispatch_input(event);
    }
    void move(glm::vec2 window_position, bool from_touch = false) {
        InputEventMouseMotion event(window_position, {1, 0}, from_touch);
        tree.dispatch_input(event);
    }
};

TEST_F(ScaledGui, PointerPositionsAreReadInUiPixelsOfTheLayer) {
    // (250, 320) in UI pixels is (375, 480) in the window.
    mouse(true, {375, 480});
    mouse(false, {375, 480});
    EXPECT_EQ(presses, 1);
    // (250, 320) in window pixels lies outside the button; the game gets it unchanged.
    mouse(true, {250, 320});
    mouse(false, {250, 320});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(game.events, 2);
}

TEST_F(ScaledGui, TheButtonShowsTheLookOfWhatThePointerDoes) {
    EXPECT_EQ(button.look(), Button::Look::NORMAL);
    move({375, 480});
    EXPECT_EQ(button.look(), Button::Look::HOVER);
    mouse(true, {375, 480});
    EXPECT_EQ(button.look(), Button::Look::PRESSED);
    EXPECT_TRUE(button.has_focus());
    mouse(false, {375, 480});
    move({10, 10});
    EXPECT_EQ(button.look(), Button::Look::NORMAL);
    // A finger's motion hovers nothing; a disabled button keeps its look under the mouse.
    move({375, 480}, true);
    EXPECT_EQ(button.look(), Button::Look::NORMAL);
    button.disabled = true;
    move({375, 480});
    EXPECT_EQ(button.look(), Button::Look::DISABLED);
    mouse(true, {375, 480});
    EXPECT_EQ(button.look(), Button::Look::DISABLED);
    mouse(false, {375, 480});
    EXPECT_EQ(presses, 1);  // the one press before it was disabled
}

TEST_F(ScaledGui, ASliderFollowsItsDragAndReportsTheDragsEndOnce) {
    std::vector<double> values;
    std::vector<bool> ends;
    auto on_value = slider.value_changed.connect([&](double value) { values.push_back(value); });
    auto on_end = slider.drag_ended.connect([&](bool changed) { ends.push_back(changed); });
    // The grabber's centre for 1.0 lies 8 + 0.375 * 400 = 158 UI pixels in.
    const auto at = [](float ui_x) { return glm::vec2((100.0f + ui_x) * 1.5f, 620.0f * 1.5f); };
    mouse(true, at(158.0f));
    EXPECT_TRUE(values.empty());
    move(at(158.0f + 3 * 25.0f));  // three steps to the right
    move(at(5000.0f));             // far past the end: the maximum
    EXPECT_TRUE(ends.empty());
    mouse(false, at(5000.0f));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 1.3, 1e-9);
    EXPECT_NEAR(values[1], 2.0, 1e-9);
    EXPECT_EQ(ends, std::vector<bool>{true});
    // A press and release that leave the value as it was end a drag that changed nothing.
    mouse(true, at(410.0f));
    mouse(false, at(410.0f));
    EXPECT_EQ(ends, (std::vector<bool>{true, false}));
    EXPECT_EQ(game.events, 0);
}

}  // namespace
