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
        {"steer_left", {SDLK_LEFT, true}},    {"steer_left", {SDLK_a, true}},
        {"steer_right", {SDLK_RIGHT, true}},  {"steer_right", {SDLK_d, true}},
        {"restart", {SDLK_r, true}},          {"ui_cancel", {SDLK_ESCAPE, true}},
        {"throw_shield", {SDLK_SPACE, true}},
    };
    for (const Binding& binding : cases) {
        EXPECT_TRUE(map.event_is_action_pressed(binding.key, binding.action)) << binding.action;
        for (const char* other :
             {"steer_left", "steer_right", "restart", "ui_cancel", "throw_shield"}) {
            if (std::string_view(other) == binding.action) continue;
            EXPECT_FALSE(map.event_is_action(binding.key, other)) << binding.action << " " << other;
        }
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
    const InputEventKey repeat(SDLK_r, true, true);
    EXPECT_FALSE(map.event_is_action_pressed(repeat, "restart"));
    EXPECT_TRUE(map.event_is_action_pressed(repeat, "restart", true));
    EXPECT_FALSE(map.event_is_action_pressed(InputEventKey(SDLK_r, false), "restart"));
    EXPECT_FALSE(map.event_is_action_pressed(repeat, "no_such_action", true));
}

struct InputState : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};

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
    send(InputEventKey(SDLK_LEFT, true));
    send(InputEventKey(SDLK_a, true));
    send(InputEventKey(SDLK_LEFT, false));
    EXPECT_TRUE(input.is_action_pressed("steer_left"));
    send(InputEventKey(SDLK_a, false));
    EXPECT_FALSE(input.is_action_pressed("steer_left"));

    send(InputEventKey(SDLK_RIGHT, true));
    send(InputEventJoypadMotion(0, SDL_CONTROLLER_AXIS_LEFTX, 0.6f));
    send(InputEventJoypadMotion(0, SDL_CONTROLLER_AXIS_LEFTX, 0.0f));
    EXPECT_FLOAT_EQ(input.get_action_strength("steer_right"), 1.0f);
}

TEST_F(InputState, FocusLossReleasesEverythingAndTellsListeners) {
    send(InputEventKey(SDLK_RIGHT, true));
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
    tree.set_paused(true);
    send(InputEventKey(SDLK_RIGHT, true));
    EXPECT_TRUE(input.is_action_pressed("steer_right"));
}

}  // namespace
