/*
 * Checks the project's default bindings and the held state that grows out of them. The first tests
 * ask an InputMap directly whether a hand-made event presses or releases a named action, and
 * nothing is remembered between questions. The later ones send events through
 * SceneTree::dispatch_input and then ask Input what is held and how strongly. There the order of
 * events matters, because a press stays in force until its release, a centred stick or a loss of
 * focus ends it.
 */
#include "engine/input/InputMap.h"

#include <SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/InputEventJoypadButton.h"
#include "engine/input/InputEventJoypadMotion.h"
#include "engine/input/InputEventKey.h"

namespace {

struct Binding {
    const char* action;
    InputEventKey key;
};

TEST(InputMap, ProjectKeysPressTheirActions) {
    const InputMap map = InputMap::project_defaults();
    const Binding cases[] = {
        {"steer_left", {SDL_SCANCODE_LEFT, true}},    {"steer_left", {SDL_SCANCODE_A, true}},
        {"steer_right", {SDL_SCANCODE_RIGHT, true}},  {"steer_right", {SDL_SCANCODE_D, true}},
        {"restart", {SDL_SCANCODE_R, true}},          {"ui_cancel", {SDL_SCANCODE_ESCAPE, true}},
        {"throw_shield", {SDL_SCANCODE_SPACE, true}},
    };
    for (const Binding& binding : cases) {
        EXPECT_TRUE(map.event_is_action_pressed(binding.key, binding.action)) << binding.action;
        for (const char* other :
             {"steer_left", "steer_right", "restart", "ui_cancel", "throw_shield"}) {
            // Comparing through string_view compares the text; two plain char pointers would
            // compare addresses, and equal names need not share one.
            if (std::string_view(other) == binding.action) continue;
            EXPECT_FALSE(map.event_is_action(binding.key, other)) << binding.action << " " << other;
        }
    }
}

// What matters is where the key sits, not the letter the layout prints on it.
TEST(InputMap, KeysBindByTheirPlaceOnAnyLayout) {
    const InputMap map = InputMap::project_defaults();
    const struct {
        const char* layout;
        SDL_Scancode place;
        SDL_Keycode letter;
        const char* action;
        bool pressed;
    } cases[] = {
        {"persian A place gives sheen", SDL_SCANCODE_A, 0x0634, "steer_left", true},
        {"persian D place gives yeh", SDL_SCANCODE_D, 0x06CC, "steer_right", true},
        {"persian R place gives qaf", SDL_SCANCODE_R, 0x0642, "restart", true},
        {"azerty Q place gives a", SDL_SCANCODE_Q, SDLK_a, "steer_left", false},
        {"azerty A place gives q", SDL_SCANCODE_A, SDLK_q, "steer_left", true},
        {"dvorak D place gives e", SDL_SCANCODE_D, SDLK_e, "steer_right", true},
        {"dvorak O place gives r", SDL_SCANCODE_O, SDLK_r, "restart", false},
    };
    for (const auto& c : cases) {
        // The arguments are place, pressed, repeat and letter. On azerty the Q place prints "a",
        // so matching by letter would steer left there; the row expects false because the place is
        // Q.
        const InputEventKey key(c.place, true, false, c.letter);
        EXPECT_EQ(map.event_is_action_pressed(key, c.action), c.pressed) << c.layout;
    }
}

TEST(InputMap, ControllerButtonsPressTheirActions) {
    const InputMap map = InputMap::project_defaults();
    const struct {
        int button;
        const char* action;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_START, "ui_cancel"},
        {SDL_CONTROLLER_BUTTON_BACK, "restart"},
        {SDL_CONTROLLER_BUTTON_A, "throw_shield"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "steer_left"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "steer_right"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(
            map.event_is_action_pressed(InputEventJoypadButton(0, c.button, true), c.action))
            << c.action;
        EXPECT_TRUE(
            map.event_is_action_released(InputEventJoypadButton(0, c.button, false), c.action))
            << c.action;
    }
}

TEST(InputMap, KeyRepeatCountsAsAPressOnlyWhenAllowed) {
    const InputMap map = InputMap::project_defaults();
    const InputEventKey repeat(SDL_SCANCODE_R, true, true);
    EXPECT_FALSE(map.event_is_action_pressed(repeat, "restart"));
    EXPECT_TRUE(map.event_is_action_pressed(repeat, "restart", true));
    EXPECT_FALSE(map.event_is_action_pressed(InputEventKey(SDL_SCANCODE_R, false), "restart"));
    // The repeat flag is allowed here, so the unknown name alone makes the answer false; asking
    // for an action that does not exist is no error.
    EXPECT_FALSE(map.event_is_action_pressed(repeat, "no_such_action", true));
}

// Members are built in this order because the tree takes the clock and Input takes the tree. Input
// is never handed an event directly: it learns of them from the tree.
struct InputState : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};

    // The rvalue reference lets a test pass a temporary event; inside it has a name, so it goes on
    // to the tree as an ordinary reference.
    void send(InputEvent&& event) { tree.dispatch_input(event); }
};

TEST_F(InputState, StickStrengthIsAnalogueBeyondTheDeadZone) {
    const struct {
        float axis;
        float left, right;
    } cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f},  {0.2f, 0.0f, 0.0f},  {0.6f, 0.0f, 0.5f},
        {1.0f, 0.0f, 1.0f}, {-0.6f, 0.5f, 0.0f}, {-1.0f, 1.0f, 0.0f},
    };
    // The rows share one Input, so each also has to undo the one before: after 1.0, the row with
    // -0.6 must bring steer_right back to zero. Strength is rescaled past a dead zone of 0.2, so
    // 0.6 gives (0.6 - 0.2) / 0.8 = 0.5 and 0.2 itself still gives nothing.
    for (const auto& c : cases) {
        send(InputEventJoypadMotion(0, SDL_CONTROLLER_AXIS_LEFTX, c.axis));
        EXPECT_NEAR(input.get_action_strength("steer_left"), c.left, 1e-6) << c.axis;
        EXPECT_NEAR(input.get_action_strength("steer_right"), c.right, 1e-6) << c.axis;
    }
    // The other stick and the vertical axis steer nothing.
    send(InputEventJoypadMotion(0, SDL_CONTROLLER_AXIS_LEFTY, 1.0f));
    send(InputEventJoypadMotion(0, SDL_CONTROLLER_AXIS_RIGHTX, 1.0f));
    EXPECT_FLOAT_EQ(input.get_action_strength("steer_right"), 0.0f);
}

TEST_F(InputState, AnActionStaysHeldWhileAnyOfItsBindingsIs) {
    send(InputEventKey(SDL_SCANCODE_LEFT, true));
    send(InputEventKey(SDL_SCANCODE_A, true));
    // Two keys hold the same action, so letting go of one must not end it; a single pressed flag
    // per action would fail here.
    send(InputEventKey(SDL_SCANCODE_LEFT, false));
    EXPECT_TRUE(input.is_action_pressed("steer_left"));
    send(InputEventKey(SDL_SCANCODE_A, false));
    EXPECT_FALSE(input.is_action_pressed("steer_left"));

    send(InputEventKey(SDL_SCANCODE_RIGHT, true));
    // The key gives full strength and the stick 0.5. When the stick centres, it may withdraw its
    // own share but not the key's, so the strength must be 1.
    send(InputEventJoypadMotion(0, SDL_CONTROLLER_AXIS_LEFTX, 0.6f));
    send(InputEventJoypadMotion(0, SDL_CONTROLLER_AXIS_LEFTX, 0.0f));
    EXPECT_FLOAT_EQ(input.get_action_strength("steer_right"), 1.0f);
}

TEST_F(InputState, FocusLossReleasesEverythingAndTellsListeners) {
    send(InputEventKey(SDL_SCANCODE_RIGHT, true));
    // One action is held by the keyboard and the other by a controller, so the focus loss has to
    // clear both kinds of device.
    send(InputEventJoypadButton(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
    std::vector<Input::FocusLoss> heard;
    auto connection =
        input.focus_lost.connect([&](Input::FocusLoss which) { heard.push_back(which); });
    input.notify_focus_lost(Input::FocusLoss::WINDOW);
    EXPECT_FALSE(input.is_action_pressed("steer_right"));
    EXPECT_FALSE(input.is_action_pressed("steer_left"));
    EXPECT_EQ(heard, std::vector<Input::FocusLoss>{Input::FocusLoss::WINDOW});
}

TEST_F(InputState, HeldActionsFollowEventsEvenWhilePaused) {
    // Pausing comes before the press, so the event itself has to get through a paused tree.
    tree.set_paused(true);
    send(InputEventKey(SDL_SCANCODE_RIGHT, true));
    EXPECT_TRUE(input.is_action_pressed("steer_right"));
}

}  // namespace
