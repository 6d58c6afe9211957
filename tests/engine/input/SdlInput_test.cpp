#include "engine/input/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/InputEventJoypadButton.h"
#include "engine/input/InputEventKey.h"
#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/input/InputEventScreenDrag.h"
#include "engine/input/InputEventScreenTouch.h"

namespace {

// Keeps a copy of what reaches the game, by kind.
struct Listener : Node {
    std::vector<InputEventKey> keys;
    std::vector<InputEventMouseButton> buttons;
    std::vector<InputEventMouseMotion> motions;
    std::vector<InputEventScreenTouch> touches;
    std::vector<InputEventScreenDrag> drags;
    void _unhandled_input(InputEvent& event) override {
        if (auto* e = event.as<InputEventKey>()) keys.push_back(*e);
        if (auto* e = event.as<InputEventMouseButton>()) buttons.push_back(*e);
        if (auto* e = event.as<InputEventMouseMotion>()) motions.push_back(*e);
        if (auto* e = event.as<InputEventScreenTouch>()) touches.push_back(*e);
        if (auto* e = event.as<InputEventScreenDrag>()) drags.push_back(*e);
    }
};

struct SdlInputFixture : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    SdlInput sdl{tree};
    Listener& game = tree.root().create_child<Listener>();

    SdlInputFixture() { tree.input().set_view_size({720.0f, 1280.0f}); }

    void key(SDL_Keycode code, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = code;
        event.key.repeat = repeat ? 1 : 0;
        EXPECT_FALSE(sdl.handle_event(event));
    }
    void mouse_button(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.which = which;
        event.button.x = x;
        event.button.y = y;
        sdl.handle_event(event);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        event.tfinger.dx = dx;
        event.tfinger.dy = dy;
        sdl.handle_event(event);
    }
};

TEST_F(SdlInputFixture, KeysArriveWithRepeatMarkAndHoldTheirAction) {
    key(SDLK_RIGHT, true);
    EXPECT_TRUE(tree.input().is_action_pressed("steer_right"));
    key(SDLK_RIGHT, true, true);
    key(SDLK_RIGHT, false);
    EXPECT_FALSE(tree.input().is_action_pressed("steer_right"));
    ASSERT_EQ(game.keys.size(), 3u);
    EXPECT_FALSE(game.keys[0].echo);
    EXPECT_TRUE(game.keys[1].echo);
    EXPECT_FALSE(game.keys[2].pressed);
}

TEST_F(SdlInputFixture, MouseEventsMadeFromTouchesAreMarked) {
    mouse_button(SDL_BUTTON_LEFT, true, 10, 20);
    mouse_button(SDL_BUTTON_LEFT, false, 10, 20, SDL_TOUCH_MOUSEID);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = SDL_TOUCH_MOUSEID;
    motion.motion.x = 30;
    motion.motion.y = 40;
    motion.motion.xrel = 5;
    sdl.handle_event(motion);
    ASSERT_EQ(game.buttons.size(), 2u);
    EXPECT_FALSE(game.buttons[0].emulated_from_touch);
    EXPECT_EQ(game.buttons[0].position, glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(game.buttons[0].button_index, InputEventMouseButton::LEFT);
    EXPECT_TRUE(game.buttons[1].emulated_from_touch);
    ASSERT_EQ(game.motions.size(), 1u);
    EXPECT_TRUE(game.motions[0].emulated_from_touch);
    EXPECT_EQ(game.motions[0].relative, glm::vec2(5.0f, 0.0f));
}

TEST_F(SdlInputFixture, FingersGetSmallIndicesAndViewPixelPositions) {
    finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f);
    finger(SDL_FINGERMOTION, 42, 0.2f, 0.1f, 0.1f, 0.0f);
    finger(SDL_FINGERUP, 9001, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 7, 0.0f, 0.0f);        // takes the freed first slot
    finger(SDL_FINGERMOTION, 12345, 0.3f, 0.3f);  // never went down: dropped
    ASSERT_EQ(game.touches.size(), 4u);
    EXPECT_EQ(game.touches[0].index, 0);
    EXPECT_EQ(game.touches[0].position, glm::vec2(360.0f, 320.0f));
    EXPECT_EQ(game.touches[1].index, 1);
    EXPECT_EQ(game.touches[2].index, 0);
    EXPECT_FALSE(game.touches[2].pressed);
    EXPECT_EQ(game.touches[3].index, 0);
    ASSERT_EQ(game.drags.size(), 1u);
    EXPECT_EQ(game.drags[0].index, 1);
    EXPECT_FLOAT_EQ(game.drags[0].position.x, 144.0f);
    EXPECT_FLOAT_EQ(game.drags[0].relative.x, 72.0f);
}

TEST_F(SdlInputFixture, QuitAndFocusLossAreReported) {
    int lost = 0;
    auto connection = tree.input().focus_lost.connect([&](Input::FocusLoss) { ++lost; });
    key(SDLK_LEFT, true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_FALSE(sdl.handle_event(focus));
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    sdl.handle_event(background);
    EXPECT_EQ(lost, 2);
    EXPECT_FALSE(tree.input().is_action_pressed("steer_left"));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(sdl.handle_event(quit));
}

TEST_F(SdlInputFixture, ControllerEventsDriveTheActions) {
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    axis.caxis.value = -32768;
    sdl.handle_event(axis);
    EXPECT_FLOAT_EQ(tree.input().get_action_strength("steer_left"), 1.0f);
    axis.caxis.value = 16384;  // half way right: 0.5 of travel, 0.375 past the dead zone
    sdl.handle_event(axis);
    EXPECT_FLOAT_EQ(tree.input().get_action_strength("steer_left"), 0.0f);
    EXPECT_NEAR(tree.input().get_action_strength("steer_right"), 0.375f, 1e-3f);

    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    sdl.handle_event(button);
    EXPECT_TRUE(tree.input().is_action_pressed("ui_cancel"));
    // An unplugged controller lets go of what it held; the keyboard keeps its keys.
    key(SDLK_d, true);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 12345;  // not one we opened: nothing to close
    sdl.handle_event(removed);
    EXPECT_TRUE(tree.input().is_action_pressed("ui_cancel"));
    tree.input().release_joypads();
    EXPECT_FALSE(tree.input().is_action_pressed("ui_cancel"));
    EXPECT_TRUE(tree.input().is_action_pressed("steer_right"));
    // A device index SDL does not know opens nothing.
    const std::size_t open = sdl.controller_count();
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 99;
    sdl.handle_event(added);
    EXPECT_EQ(sdl.controller_count(), open);
}

TEST_F(SdlInputFixture, PollDrainsPushedEvents) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_d;
    ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_TRUE(sdl.poll());
    EXPECT_TRUE(tree.input().is_action_pressed("steer_right"));
    EXPECT_FALSE(sdl.poll());
}

}  // namespace
