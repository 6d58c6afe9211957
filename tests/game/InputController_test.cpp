/*
 * Feeds synthetic touches, mouse events, keys and sensor readings to an InputController and checks
 * how they become steering, grabs and shield throws. Events pass through the scene tree to the
 * controller, which writes the ball's target_offset; drags act as the events arrive, while keys
 * and tilt act on each tick. Tap length is measured on the scene's clock, which wait() moves
 * without running a tick. The ball stays frozen, so its place on the screen, where most presses
 * aim, holds still during a test.
 */
#include "game/InputController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Gui.h"
#include "game/CameraController.h"
#include "game/Player.h"
#include "services/Global.h"
#include "services/Services.h"
#include "support/HeadlessScene.h"
#include "support/SyntheticInput.h"

namespace {

constexpr double LIMIT = Global::MAX_STEER_OFFSET;
constexpr float WIDTH = 800.0f;
constexpr SDL_FingerID FIRST = 101;
constexpr SDL_FingerID SECOND = 202;

// Counts the throws it asks the ball for; the ball holds no shield, so none goes.
struct CountingController : InputController {
    // Counts requests, not shields in flight: it goes up before the base class finds out whether
    // the ball has one to throw.
    int throws = 0;
    void _throw_shield() override {
        ++throws;
        InputController::_throw_shield();
    }
};

// The ball, the chase camera and the input controller as the main scene holds them,
// with the ball standing frozen at the spawn point and a run under way.
struct Steering : ::testing::Test {
    HeadlessScene scene;
    SyntheticInput input{scene.tree};
    Player* ball = nullptr;
    CameraController* camera = nullptr;
    CountingController* controller = nullptr;
    int grabs = 0;
    // Kept as a member so that the grab counter stays connected for the whole test.
    Signal<>::Connection grab_connection;

    Steering() {
        auto game = std::make_unique<Node>("GameManager");
        ball = &game->create_child<Player>();
        camera = &game->create_child<CameraController>();
        camera->set_target(*ball);
        controller = &game->create_child<CountingController>();
        // The controller gets its ball and camera before the group joins the tree, so it is
        // complete when it enters.
        controller->player = ball;
        controller->camera = camera;
        scene.root().add_child(std::move(game));
        ball->reset_state({0.0f, 0.6f, 0.0f});
        // The camera snaps after the ball is placed; otherwise the screen position would depend on
        // how far the chase had come.
        camera->snap_to_target();
        grab_connection = controller->grab_started.connect([this] { ++grabs; });
        controller->set_active(true);
    }

    glm::vec2 ball_on_screen() const { return camera->screen_position(ball->global_position()); }
    void wait(double seconds) { scene.clock.advance(seconds); }
    // Taps are timed by a millisecond clock; from the middle of a millisecond a wait
    // of whole milliseconds reads as exactly that many.
    void align_clock() {
        const double now_ms = scene.clock.now() * 1000.0;
        // At 12.3 ms this moves on 1.2 ms, to 13.5. A wait of 250 ms then ends at 263.5, and a
        // tiny rounding error at either end cannot tip the count to 249 or 251.
        scene.clock.advance((std::floor(now_ms) + 1.5 - now_ms) / 1000.0);
    }
    int throws() const { return controller->throws; }
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i)
            scene.tree.tick();
    }
};

// Many tests press at this point or measure from it, so they rely on the ball being centred across
// the view and below its middle.
TEST_F(Steering, TheBallIsFoundOnTheScreen) {
    const glm::vec2 ball_at = ball_on_screen();
    EXPECT_FLOAT_EQ(ball_at.x, WIDTH / 2);
    EXPECT_GT(ball_at.y, 640.0f);
    EXPECT_LT(ball_at.y, 1280.0f);
}

// One press and release: how long it lasts, how far from its start it ends, and how many throws it
// must cause. Both limits are strict, so 0.24 s and 23 px still make a tap while 0.25 s or 24 px
// do not.
struct TapCase {
    double seconds;
    float distance;
    int throws;
};
const TapCase TAP_CASES[] = {
    {0.2, 10.0f, 1}, {0.0, 0.0f, 1},  {0.24, 23.0f, 1}, {0.25, 10.0f, 0},
    {0.4, 10.0f, 0}, {0.2, 24.0f, 0}, {0.2, 40.0f, 0},
};

TEST_F(Steering, AQuickStillTouchThrowsTheShield) {
    const glm::vec2 start{100.0f, 200.0f};
    for (const TapCase& c : TAP_CASES) {
        const int before = throws();
        // Repeated for each row, since the wait before it can leave the clock anywhere within a
        // millisecond.
        align_clock();
        input.touch_down(FIRST, start);
        wait(c.seconds);
        input.touch_up(FIRST, start + glm::vec2(0.0f, c.distance));
        EXPECT_EQ(throws() - before, c.throws) << c.seconds << " s, " << c.distance << " px";
    }
}

TEST_F(Steering, AQuickStillClickThrowsTheShield) {
    const glm::vec2 start{100.0f, 200.0f};
    for (const TapCase& c : TAP_CASES) {
        const int before = throws();
        align_clock();
        input.mouse_button(true, start);
        wait(c.seconds);
        input.mouse_button(false, start + glm::vec2(c.distance, 0.0f));
        EXPECT_EQ(throws() - before, c.throws) << c.seconds << " s, " << c.distance << " px";
    }
}

// Moving too far cancels the tap for good, even if the finger returns before release. The limit on
// the way differs from the one at release: a motion of 24 px passes here, while ending 24 px away
// fails in the tap table.
TEST_F(Steering, AFingerThatWandersAwayAndBackDoesNotThrow) {
    const glm::vec2 start{100.0f, 200.0f};
    input.touch_down(FIRST, start);
    input.touch_move(FIRST, start + glm::vec2(25.0f, 0.0f));
    input.touch_move(FIRST, start);
    wait(0.1);
    input.touch_up(FIRST, start);
    EXPECT_EQ(throws(), 0);
    // The mouse cancels the same way; 24 px of wander still counts as still.
    input.mouse_button(true, start);
    input.mouse_move(start + glm::vec2(24.0f, 0.0f));
    input.mouse_move(start);
    input.mouse_button(false, start);
    EXPECT_EQ(throws(), 1);
}

// SDL can report one touch as mouse events too, marked by the extra true here. The controller has
// to skip those, or a single tap would throw twice.
TEST_F(Steering, MouseEventsMadeUpFromATouchCountOnce) {
    const glm::vec2 at{100.0f, 200.0f};
    input.touch_down(FIRST, at);
    input.mouse_button(true, at, true);
    input.mouse_move(at + glm::vec2(100.0f, 0.0f), true);  // would cancel the tap
    input.mouse_button(false, at, true);
    input.touch_up(FIRST, at);
    EXPECT_EQ(throws(), 1);
    // Nor do they grab or drag.
    input.mouse_button(true, ball_on_screen(), true);
    input.mouse_move(ball_on_screen() + glm::vec2(200.0f, 0.0f), true);
    EXPECT_EQ(grabs, 0);
    EXPECT_EQ(ball->target_offset, 0.0);
}

TEST_F(Steering, OtherMouseButtonsNeitherTapNorGrab) {
    input.mouse_button(true, ball_on_screen(), false, SDL_BUTTON_RIGHT);
    input.mouse_button(false, ball_on_screen(), false, SDL_BUTTON_RIGHT);
    EXPECT_EQ(throws(), 0);
    EXPECT_EQ(grabs, 0);
}

// One tap is timed for all fingers together. Counted from the first touch, the release would come
// after 0.3 s, too late for a tap; counted from the second it comes after 0.1 s. That release uses
// the tap up, so lifting the first finger adds nothing.
TEST_F(Steering, ASecondFingerDownBeginsTheTapAnew) {
    input.touch_down(FIRST, {100.0f, 200.0f});
    wait(0.2);
    input.touch_down(SECOND, {500.0f, 900.0f});
    wait(0.1);
    input.touch_up(SECOND, {500.0f, 900.0f});  // 0.1 s after the second touch began
    EXPECT_EQ(throws(), 1);
    input.touch_up(FIRST, {100.0f, 200.0f});  // the tap already ended
    EXPECT_EQ(throws(), 1);
}

// The radius is a share of the view's width and its edge belongs to the grab area. Sideways the
// edge can be hit exactly, as the ball sits at x = 400; upwards the row stays 1 px inside, so
// rounding of the ball's y does not decide it.
TEST_F(Steering, APressGrabsWithinTheRadiusOfTheBallOnScreen) {
    const glm::vec2 ball_at = ball_on_screen();
    const float radius = WIDTH * static_cast<float>(InputController::GRAB_RADIUS_FACTOR);
    const struct {
        glm::vec2 offset;
        bool grabs;
    } cases[] = {
        {{0.0f, 0.0f}, true},           {{radius, 0.0f}, true},
        {{radius + 1.0f, 0.0f}, false}, {{-radius - 1.0f, 0.0f}, false},
        {{0.0f, 1.0f - radius}, true},  {{0.0f, -radius - 1.0f}, false},
    };
    for (const auto& c : cases) {
        grabs = 0;
        input.touch_down(FIRST, ball_at + c.offset);
        EXPECT_EQ(grabs == 1, c.grabs) << c.offset.x << ", " << c.offset.y;
        EXPECT_EQ(controller->is_dragging(), c.grabs);
        input.touch_up(FIRST, ball_at + c.offset);
        EXPECT_FALSE(controller->is_dragging());
    }
}

// A touch slide across a share of the view's width, starting on the ball.
struct Slide {
    double start_target;
    float share;
    double invert_time;
    double end_target;
};

TEST_F(Steering, ASlideMovesTheTargetByTheDistanceSlid) {
    const Slide cases[] = {
        {0.0, 0.1175f, 0.0, 2.2},      // one lane to the right
        {0.0, -0.1175f, 0.0, -2.2},    // and to the left
        {-LIMIT, 0.577f, 0.0, LIMIT},  // limit to limit
        {0.0, 0.8f, 0.0, LIMIT},       // further sliding is clamped
        {0.0, 0.1175f, 3.0, -2.2},     // inverted: the same distance the other way
        {LIMIT, 0.577f, 3.0, -LIMIT},
    };
    // Right slides start 240 px left of the ball and left slides 240 px right of it, both still
    // within the grab radius. Even the longest one, 640 px from x = 160, then ends at the view's
    // edge.
    const glm::vec2 start = ball_on_screen() - glm::vec2(0.3f * WIDTH, 0.0f);
    for (const Slide& c : cases) {
        ball->target_offset = c.start_target;
        // No tick runs in this test, so the inversion lasts through the whole slide and nothing
        // but the drag moves the target.
        ball->invert_time_left = c.invert_time;
        const float shift = c.share * WIDTH;
        const glm::vec2 from = c.share > 0 ? start : start + glm::vec2(0.6f * WIDTH, 0.0f);
        input.touch_down(FIRST, from);
        ASSERT_TRUE(controller->is_dragging());
        // In three steps, with some vertical wander that must not count.
        for (int step = 1; step <= 3; ++step) {
            input.touch_move(FIRST, from + glm::vec2(shift * step / 3.0f, 30.0f * step));
        }
        input.touch_up(FIRST, from + glm::vec2(shift, 90.0f));
        EXPECT_NEAR(ball->target_offset, c.end_target, 0.01)
            << c.start_target << " + " << c.share << (c.invert_time > 0 ? " inverted" : "");
    }
}

// Each motion is scaled by the sensitivity at that moment and added to the target. The first 80 px
// give 3.744 and the next 80 px add 0.749, making 4.493; rescaling the whole slide by 0.4 would
// give 1.498 instead.
TEST_F(Steering, DragGainFollowsTheSensitivityOfTheMoment) {
    const glm::vec2 start = ball_on_screen();
    input.mouse_button(true, start);
    global().drag_sensitivity = 2.0;
    input.mouse_move(start + glm::vec2(0.1f * WIDTH, 0.0f));
    EXPECT_NEAR(ball->target_offset, 0.1 * 18.72 * 2.0, 1e-4);
    global().drag_sensitivity = 0.4;
    input.mouse_move(start + glm::vec2(0.2f * WIDTH, 0.0f));
    EXPECT_NEAR(ball->target_offset, 0.1 * 18.72 * 2.4, 1e-4);
    input.mouse_button(false, start);
}

// The drag remembers which finger began it. Motions and releases from another finger or from the
// mouse must leave it alone, or a second touch would steer or drop the ball.
TEST_F(Steering, OnlyTheOwningFingerEndsOrMovesTheDrag) {
    const glm::vec2 start = ball_on_screen();
    input.touch_down(FIRST, start);
    input.touch_down(SECOND, start);  // grabs nothing while the first holds the ball
    EXPECT_EQ(grabs, 1);
    input.touch_move(SECOND, start + glm::vec2(200.0f, 0.0f));
    EXPECT_EQ(ball->target_offset, 0.0);
    input.touch_up(SECOND, start);
    EXPECT_TRUE(controller->is_dragging());
    input.mouse_button(false, start);  // the mouse does not own it either
    EXPECT_TRUE(controller->is_dragging());
    input.touch_move(FIRST, start + glm::vec2(0.1175f * WIDTH, 0.0f));
    EXPECT_NEAR(ball->target_offset, 2.2, 0.01);
    input.touch_up(FIRST, start);
    EXPECT_FALSE(controller->is_dragging());
}

// Keys move the target 7 units a second, 0.117 a tick. After 46 ticks it stands at 5.367, still
// inside the limit; the 47th would reach 5.483 and is held at the limit exactly.
TEST_F(Steering, HoldingSteerRightMovesTheTargetAtKeySpeed) {
    input.key(SDL_SCANCODE_RIGHT, true);
    tick();
    EXPECT_NEAR(ball->target_offset, 7.0 / 60.0, 1e-9);
    tick(45);
    EXPECT_LT(ball->target_offset, LIMIT);  // 46 ticks: 0.767 s
    tick();
    EXPECT_DOUBLE_EQ(ball->target_offset, LIMIT);  // 47 ticks: 0.783 s
    input.key(SDL_SCANCODE_RIGHT, false);
    input.key(SDL_SCANCODE_A, true);
    tick(6);
    // Six ticks at 7 units a second take back 0.7.
    EXPECT_NEAR(ball->target_offset, LIMIT - 0.7, 1e-9);
    ball->invert_time_left = 2.0;  // inverted, left steers right
    tick();
    EXPECT_NEAR(ball->target_offset, LIMIT - 0.7 + 7.0 / 60.0, 1e-9);
}

TEST_F(Steering, TiltApproachesWhereTheDeviceLeans) {
    global().control_mode = "gyro";
    // The share of the remaining gap that one tick closes. Starting from 0, the target is at
    // desired * closing after the first tick and creeps up on desired from there.
    const double closing = 1.0 - std::exp(-InputController::GYRO_RESPONSE / 60.0);
    // A sideways reading of 3.5 asks for the full limit and 1.75 for half of it. Sensitivity
    // multiplies that, the result is held to the limit, and inversion flips its sign.
    const struct {
        glm::vec3 gravity, accelerometer;
        double sensitivity, invert_time;
        double desired;
    } cases[] = {
        {{3.5f, -9.1f, 0.0f}, {}, 1.0, 0.0, LIMIT},
        {{1.75f, -9.6f, 0.0f}, {}, 1.0, 0.0, LIMIT / 2},
        {{1.75f, -9.6f, 0.0f}, {}, 2.0, 0.0, LIMIT},
        {{-7.0f, -7.0f, 0.0f}, {}, 1.0, 0.0, -LIMIT},
        {{3.5f, -9.1f, 0.0f}, {}, 1.0, 1.0, -LIMIT},
        // A weak gravity reading gives way to the accelerometer.
        {{0.5f, 0.5f, 0.0f}, {-1.75f, -9.6f, 0.0f}, 1.0, 0.0, -LIMIT / 2},
    };
    for (const auto& c : cases) {
        scene.tree.input().set_gravity(c.gravity);
        scene.tree.input().set_accelerometer(c.accelerometer);
        global().gyro_sensitivity = c.sensitivity;
        ball->invert_time_left = c.invert_time;
        ball->target_offset = 0.0;
        tick();
        EXPECT_NEAR(ball->target_offset, c.desired * closing, 1e-9) << c.gravity.x;
        // These ticks last 5 s, longer than the 1 s of inversion in one row, so that row needs the
        // timer to stand still while the ball is frozen.
        tick(300);
        EXPECT_NEAR(ball->target_offset, c.desired, 1e-6) << c.gravity.x;
    }
}

// Two checks meet at length 1. Gravity shorter than 1 gives way to the accelerometer, and
// whichever reading is used must be longer than 1 to steer. A gravity of exactly 1 therefore
// blocks the accelerometer and still does nothing.
TEST_F(Steering, NoUsableSensorLeavesTiltIdle) {
    global().control_mode = "gyro";
    scene.tree.input().set_gravity({0.5f, 0.5f, 0.0f});
    scene.tree.input().set_accelerometer({1.0f, 0.0f, 0.0f});  // squared length exactly 1
    ball->target_offset = 1.0;
    tick(10);
    EXPECT_EQ(ball->target_offset, 1.0);
    // A gravity reading of length exactly 1 is kept, and is too weak to steer by.
    scene.tree.input().set_gravity({1.0f, 0.0f, 0.0f});
    // This reading would pull the target to the limit if the controller turned to it.
    scene.tree.input().set_accelerometer({3.5f, -9.1f, 0.0f});
    tick(10);
    EXPECT_EQ(ball->target_offset, 1.0);
}

// A single key takes over from tilt. Left and right together cancel out, which counts as no key,
// so tilt steers again.
TEST_F(Steering, KeysOverrideTiltButBothKeysLetItThrough) {
    global().control_mode = "gyro";
    scene.tree.input().set_gravity({3.5f, -9.1f, 0.0f});
    input.key(SDL_SCANCODE_LEFT, true);
    tick();
    EXPECT_NEAR(ball->target_offset, -7.0 / 60.0, 1e-9);
    input.key(SDL_SCANCODE_RIGHT, true);
    // Back to 0, so that one tick of tilt gives LIMIT * closing as in the tilt test.
    ball->target_offset = 0.0;
    tick();
    const double closing = 1.0 - std::exp(-InputController::GYRO_RESPONSE / 60.0);
    EXPECT_NEAR(ball->target_offset, LIMIT * closing, 1e-9);
}

TEST_F(Steering, GyroModeStartsNoDragButTaps) {
    global().control_mode = "gyro";
    input.touch_down(FIRST, ball_on_screen());
    // In this mode the 200 px would not drag, but they do spoil the tap; the still touch below is
    // the one that throws.
    input.touch_move(FIRST, ball_on_screen() + glm::vec2(200.0f, 0.0f));
    input.touch_up(FIRST, ball_on_screen());
    EXPECT_EQ(grabs, 0);
    EXPECT_EQ(ball->target_offset, 0.0);
    input.touch_down(FIRST, ball_on_screen());
    input.touch_up(FIRST, ball_on_screen());
    EXPECT_EQ(throws(), 1);
}

// Drag is the mode the fixture starts with; this lean would steer in gyro mode.
TEST_F(Steering, DragModeNeverReadsTheSensors) {
    scene.tree.input().set_gravity({3.5f, -9.1f, 0.0f});
    tick(30);
    EXPECT_EQ(ball->target_offset, 0.0);
}

TEST_F(Steering, AnUnknownModeKeepsOnlyKeysAndTaps) {
    global().control_mode = "joystick";
    scene.tree.input().set_gravity({3.5f, -9.1f, 0.0f});
    input.touch_down(FIRST, ball_on_screen());
    input.touch_up(FIRST, ball_on_screen());
    tick(5);
    EXPECT_EQ(grabs, 0);
    EXPECT_EQ(ball->target_offset, 0.0);
    EXPECT_EQ(throws(), 1);
    input.key(SDL_SCANCODE_D, true);
    tick();
    EXPECT_NEAR(ball->target_offset, 7.0 / 60.0, 1e-9);
}

TEST_F(Steering, TheThrowActionThrowsLikeATap) {
    input.key(SDL_SCANCODE_SPACE, true);
    input.key(SDL_SCANCODE_SPACE, true, true);  // held: repeats do not throw again
    input.key(SDL_SCANCODE_SPACE, false);
    EXPECT_EQ(throws(), 1);
}

// The thrown shield becomes a sibling of the ball, so it is looked up under the ball's parent.
TEST_F(Steering, ATapThrowsTheBallsShieldWhenItHoldsOne) {
    ball->set_shield(true);
    input.touch_down(FIRST, {100.0f, 200.0f});
    wait(0.1);
    input.touch_up(FIRST, {100.0f, 200.0f});
    EXPECT_FALSE(ball->shield_active);
    EXPECT_NE(ball->parent()->find_child("ShieldProjectile"), nullptr);
    // Without one the ball refuses, and the controller carries on.
    input.key(SDL_SCANCODE_SPACE, true);
    // The second request is counted although no shield was left to throw.
    EXPECT_EQ(throws(), 2);
    EXPECT_FALSE(ball->shield_active);
}

// The first round has no touch under way; the second switches the controller off in the middle of
// a drag. Switching off must drop that drag at once, and the finger's later motion and release
// must neither steer nor throw.
TEST_F(Steering, NothingActsBeforeTheRunOrAfterDeath) {
    for (const bool after_death : {false, true}) {
        if (after_death) {
            controller->set_active(true);
            input.touch_down(FIRST, ball_on_screen());
            ASSERT_TRUE(controller->is_dragging());
        }
        controller->set_active(false);
        EXPECT_FALSE(controller->is_dragging());
        // Read after the drag of the second round, whose own grab is expected.
        const int grabs_before = grabs;
        input.touch_move(FIRST, ball_on_screen() + glm::vec2(100.0f, 0.0f));
        input.touch_up(FIRST, ball_on_screen());
        input.touch_down(SECOND, ball_on_screen());
        input.touch_up(SECOND, ball_on_screen());
        input.key(SDL_SCANCODE_RIGHT, true);
        input.key(SDL_SCANCODE_SPACE, true);
        tick(10);
        // Let go here, so the next round does not begin with the key held.
        input.key(SDL_SCANCODE_RIGHT, false);
        EXPECT_EQ(ball->target_offset, 0.0);
        EXPECT_EQ(throws(), 0);
        EXPECT_EQ(grabs, grabs_before);
    }
}

// Grabbing needs the camera to find the ball on the screen, while taps and keys do not. The
// fixture keeps its own camera pointer, so ball_on_screen() still works.
TEST_F(Steering, WithoutACameraNoDragStartsButTapsAndKeysWork) {
    controller->camera = nullptr;
    input.touch_down(FIRST, ball_on_screen());
    input.touch_up(FIRST, ball_on_screen());
    EXPECT_EQ(grabs, 0);
    EXPECT_EQ(throws(), 1);
    input.key(SDL_SCANCODE_RIGHT, true);
    tick();
    EXPECT_NEAR(ball->target_offset, 7.0 / 60.0, 1e-9);
}

// A count of 0 throws means that the controller stops before asking, not that the ball refuses.
TEST_F(Steering, WithoutABallEverythingIsIgnored) {
    controller->player = nullptr;
    input.touch_down(FIRST, ball_on_screen());
    input.touch_up(FIRST, ball_on_screen());
    input.key(SDL_SCANCODE_SPACE, true);
    input.key(SDL_SCANCODE_RIGHT, true);
    tick(3);
    EXPECT_EQ(grabs, 0);
    EXPECT_EQ(throws(), 0);
}

// Presses made during a pause are lost, but a held key is read as a state on each tick and so
// steers once the pause ends. The three paused ticks are not made up for: the target moves by one
// tick's worth.
TEST_F(Steering, WhilePausedTheControllerHearsNothing) {
    scene.tree.set_paused(true);
    input.touch_down(FIRST, ball_on_screen());
    input.touch_up(FIRST, ball_on_screen());
    input.key(SDL_SCANCODE_RIGHT, true);
    tick(3);
    EXPECT_EQ(throws(), 0);
    EXPECT_EQ(ball->target_offset, 0.0);
    scene.tree.set_paused(false);  // the key is still held
    tick();
    EXPECT_NEAR(ball->target_offset, 7.0 / 60.0, 1e-9);
}

// A HUD-like layer with a pause button right over the ball.
TEST_F(Steering, APressOnAButtonNeverReachesTheController) {
    Gui gui(scene.tree);
    Node& layer = scene.root().create_child<Node>("UI");
    layer.set_process_mode(Node::ProcessMode::ALWAYS);
    Control& hud = layer.create_child<Control>("HUD");
    hud.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    // The layer covers the full view; without this it would take the press beside the button too.
    hud.mouse_filter = Control::MouseFilter::IGNORE;
    Button& pause = hud.create_child<Button>("PauseButton");
    pause.set_position(ball_on_screen() - glm::vec2(60.0f, 60.0f));
    pause.set_size({120.0f, 120.0f});
    int presses = 0;
    auto connection = pause.pressed.connect([&] { ++presses; });

    // A finger, which SDL also reports as marked mouse events, then the mouse.
    input.touch_down(FIRST, ball_on_screen());
    input.mouse_button(true, ball_on_screen(), true);
    input.touch_move(FIRST, ball_on_screen() + glm::vec2(200.0f, 0.0f));
    input.mouse_button(false, ball_on_screen(), true);
    input.touch_up(FIRST, ball_on_screen());
    input.mouse_button(true, ball_on_screen());
    input.mouse_move(ball_on_screen() + glm::vec2(200.0f, 0.0f));
    input.mouse_button(false, ball_on_screen());
    // One press from the finger, whose marked mouse events add none, and one from the mouse. The
    // motion away does not spoil either, as both are released over the button.
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(grabs, 0);
    EXPECT_EQ(throws(), 0);
    EXPECT_EQ(ball->target_offset, 0.0);

    // Beside the button the same press grabs the ball.
    input.touch_down(FIRST, ball_on_screen() + glm::vec2(0.0f, 100.0f));
    EXPECT_EQ(grabs, 1);
}

// A drag that began on the ball and ends over a button ends there: a release lost to
// the button would leave the drag held and the next mouse motion steering.
TEST_F(Steering, ADragReleasedOverAButtonEnds) {
    Gui gui(scene.tree);
    Node& layer = scene.root().create_child<Node>("UI");
    layer.set_process_mode(Node::ProcessMode::ALWAYS);
    Button& pause = layer.create_child<Button>("PauseButton");
    pause.set_position({600.0f, 40.0f});
    pause.set_size({120.0f, 120.0f});
    const glm::vec2 over_button{660.0f, 100.0f};
    for (const bool finger : {false, true}) {
        // The first round leaves the target at the limit, where a second slide would prove
        // nothing.
        ball->target_offset = 0.0;
        const glm::vec2 start = ball_on_screen();
        if (finger) {
            input.touch_down(FIRST, start);
            input.touch_move(FIRST, over_button);
            input.touch_up(FIRST, over_button);
        } else {
            input.mouse_button(true, start);
            input.mouse_move(over_button);
            input.mouse_button(false, over_button);
        }
        EXPECT_FALSE(controller->is_dragging()) << (finger ? "finger" : "mouse");
        // The slide counted all the way onto the button.
        const double slid = (over_button.x - start.x) / WIDTH * 18.72;
        EXPECT_NEAR(ball->target_offset, std::min(slid, LIMIT), 1e-4);
        // Moving back to the start would pull the target down again if the drag were still held.
        input.mouse_move(start);
        EXPECT_NEAR(ball->target_offset, std::min(slid, LIMIT), 1e-4);
    }
}

}  // namespace
