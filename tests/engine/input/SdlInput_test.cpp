/*
 * Feeds SDL events to SdlInput and checks what comes out at the other end: typed events at a
 * listening node, held actions in Input, and a true return when the program should quit. Most
 * tests fill in an SDL_Event by hand and call handle_event, while the poll and controller tests go
 * through SDL's real queue. Virtual controllers stand in for hardware there, and a change to one
 * shows up after the next poll. The last test starts SDL's joystick part by itself to learn a
 * device id before the input layer opens.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/InputEventJoypadButton.h"
#include "engine/input/InputEventKey.h"
#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/input/InputEventScreenDrag.h"
#include "engine/input/InputEventScreenTouch.h"
#include "support/TempDir.h"
#include "support/VirtualPad.h"

namespace {

// Keeps a copy of what reaches the game, by kind.
struct Listener : Node {
    std::vector<InputEventKey> keys;
    std::vector<InputEventMouseButton> buttons;
    std::vector<InputEventMouseMotion> motions;
    std::vector<InputEventScreenTouch> touches;
    std::vector<InputEventScreenDrag> drags;
    // Events are copied because the reference is good for this call alone. The cast yields null
    // for another kind, so an event lands in the list of its own type.
    void _unhandled_input(InputEvent& event) override {
        if (auto* e = event.as<InputEventKey>()) keys.push_back(*e);
        if (auto* e = event.as<InputEventMouseButton>()) buttons.push_back(*e);
        if (auto* e = event.as<InputEventMouseMotion>()) motions.push_back(*e);
        if (auto* e = event.as<InputEventScreenTouch>()) touches.push_back(*e);
        if (auto* e = event.as<InputEventScreenDrag>()) drags.push_back(*e);
    }
};

// SdlInput gets the tree and nothing else, so Input must already be there for events to reach the
// held actions. The listener is owned by the tree's root, and the reference stays good as long as
// the tree does.
struct SdlInputFixture : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    SdlInput sdl{tree};
    Listener& game = tree.root().create_child<Listener>();

    // Finger positions arrive as fractions of the view, so the tests need a known size to turn
    // them into pixels.
    SdlInputFixture() { tree.input().set_view_size({720.0f, 1280.0f}); }

    // Expects false from handle_event, since a key must not ask the program to quit. The physical
    // place is filled in and the letter is not, because the bindings go by place.
    void key(SDL_Scancode physical_key, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = physical_key;
        event.key.repeat = repeat ? 1 : 0;
        EXPECT_FALSE(sdl.handle_event(event));
    }
    // SDL puts the mouse's id in which; the special id SDL_TOUCH_MOUSEID says that SDL made the
    // event out of a touch. The default of 0 plays an ordinary mouse.
    void mouse_button(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.which = which;
        event.button.x = x;
        event.button.y = y;
        sdl.handle_event(event);
    }
    // SDL gives both position and movement as fractions of the window, not pixels.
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
    key(SDL_SCANCODE_RIGHT, true);
    EXPECT_TRUE(tree.input().is_action_pressed("steer_right"));
    key(SDL_SCANCODE_RIGHT, true, true);
    key(SDL_SCANCODE_RIGHT, false);
    EXPECT_FALSE(tree.input().is_action_pressed("steer_right"));
    // Press, repeat and release are three separate events; the repeat is passed on with its mark,
    // not swallowed.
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
    // Mouse positions come through unscaled, unlike finger positions.
    EXPECT_EQ(game.buttons[0].position, glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(game.buttons[0].button_index, InputEventMouseButton::LEFT);
    EXPECT_TRUE(game.buttons[1].emulated_from_touch);
    ASSERT_EQ(game.motions.size(), 1u);
    EXPECT_TRUE(game.motions[0].emulated_from_touch);
    EXPECT_EQ(game.motions[0].relative, glm::vec2(5.0f, 0.0f));
}

TEST_F(SdlInputFixture, FingersGetSmallIndicesAndViewPixelPositions) {
    // Slots are traced by finger id: 9001 takes 0 and 42 takes 1. When 9001 lifts, 0 is free
    // again, and finger 7 gets it while 42 keeps 1.
    finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f);
    finger(SDL_FINGERMOTION, 42, 0.2f, 0.1f, 0.1f, 0.0f);
    finger(SDL_FINGERUP, 9001, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 7, 0.0f, 0.0f);        // takes the freed first slot
    finger(SDL_FINGERMOTION, 12345, 0.3f, 0.3f);  // never went down: dropped
    // Three fingers went down and one came up; movements are counted as drags instead.
    ASSERT_EQ(game.touches.size(), 4u);
    EXPECT_EQ(game.touches[0].index, 0);
    // 0.5 of 720 is 360 and 0.25 of 1280 is 320. These fractions are exact in binary, so plain
    // equality holds; 0.2 and 0.1 below are not, hence the looser comparison.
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
    key(SDL_SCANCODE_LEFT, true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_FALSE(sdl.handle_event(focus));
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    sdl.handle_event(background);
    // Losing the window's focus and going to the background are reported separately, so the
    // listener hears two losses.
    EXPECT_EQ(lost, 2);
    EXPECT_FALSE(tree.input().is_action_pressed("steer_left"));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Quit is the one event here that returns true, which tells the caller to stop.
    EXPECT_TRUE(sdl.handle_event(quit));
}

TEST_F(SdlInputFixture, ControllerEventsDriveTheActions) {
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The axis reaches one step further left than right (-32768 against 32767), and the strength
    // must still come out as exactly 1.
    axis.caxis.value = -32768;
    sdl.handle_event(axis);
    EXPECT_FLOAT_EQ(tree.input().get_action_strength("steer_left"), 1.0f);
    axis.caxis.value = 16384;  // half way right: 0.5 of travel, 0.375 past the dead zone
    sdl.handle_event(axis);
    // Both directions hang on the same axis, so moving it right must also let go of left.
    EXPECT_FLOAT_EQ(tree.input().get_action_strength("steer_left"), 0.0f);
    // The tolerance is there because 16384 is a hair over half of 32767.
    EXPECT_NEAR(tree.input().get_action_strength("steer_right"), 0.375f, 1e-3f);

    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    sdl.handle_event(button);
    EXPECT_TRUE(tree.input().is_action_pressed("ui_cancel"));
    // An unplugged controller lets go of what it held; the keyboard keeps its keys.
    key(SDL_SCANCODE_D, true);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 12345;  // not one we opened: nothing to close
    sdl.handle_event(removed);
    EXPECT_TRUE(tree.input().is_action_pressed("ui_cancel"));
    // Called directly, since the removal above named an unknown device. It drops the button and
    // the stick's pull to the right, so it is the D key that still holds steer_right below.
    tree.input().release_joypads();
    EXPECT_FALSE(tree.input().is_action_pressed("ui_cancel"));
    EXPECT_TRUE(tree.input().is_action_pressed("steer_right"));
    // A device index SDL does not know opens nothing.
    const std::size_t open = sdl.controller_count();
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // For an added device SDL puts a device index in which; for a removed one the same field
    // carries an instance id.
    added.cdevice.which = 99;
    sdl.handle_event(added);
    EXPECT_EQ(sdl.controller_count(), open);
}

TEST_F(SdlInputFixture, PollDrainsPushedEvents) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_D;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error, so a plain truth test would let errors pass.
    ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // One poll handles both events: the quit sets the result, and the key before it still takes
    // effect. The second poll finds nothing left, so the quit is not remembered.
    EXPECT_TRUE(sdl.poll());
    EXPECT_TRUE(tree.input().is_action_pressed("steer_right"));
    EXPECT_FALSE(sdl.poll());
}

// Records controllers coming and going as pairs of device id and connected flag. The list is
// declared before the connection that writes to it, so on destruction the connection ends first.
struct Controllers : SdlInputFixture {
    std::vector<std::pair<int, bool>> connections;
    Signal<int, bool>::Connection listening = tree.input().joy_connection_changed.connect(
        [this](int device, bool connected) { connections.emplace_back(device, connected); });

    float right() { return tree.input().get_action_strength("steer_right"); }
};

TEST_F(Controllers, OnePluggedInWhileRunningSteersAndLetsGoWhenUnplugged) {
    // Clears whatever SDL queued while starting, so that the count below starts from an empty set.
    EXPECT_FALSE(sdl.poll());
    ASSERT_EQ(sdl.controller_count(), 0u);
    VirtualPad pad(true);
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    EXPECT_FALSE(sdl.poll());
    ASSERT_EQ(sdl.controller_count(), 1u);
    EXPECT_EQ(connections, (std::vector<std::pair<int, bool>>{{pad.instance(), true}}));

    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    sdl.poll();
    EXPECT_FLOAT_EQ(right(), 1.0f);

    // Read while the device is still attached, because it is compared after the unplugging.
    const SDL_JoystickID instance = pad.instance();
    pad.unplug();
    sdl.poll();
    EXPECT_EQ(sdl.controller_count(), 0u);
    EXPECT_FLOAT_EQ(right(), 0.0f) << "the stick was held right when it went";
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections.back(), std::make_pair(static_cast<int>(instance), false));
}

TEST_F(Controllers, RumbleReachesTheControllersThatHaveIt) {
    VirtualPad rumbling(true);
    // The second argument makes a controller without rumble; it is open too, so a vibration
    // request meets both kinds.
    VirtualPad still(true, false);
    sdl.poll();
    ASSERT_EQ(sdl.controller_count(), 2u);
    tree.input().start_joy_vibration(0.25f, 1.0f, 0.4);
    ASSERT_FALSE(rumbling.rumbles.empty());
    // The weak strength is passed first but the strong, low-frequency motor comes first in the
    // pair. 1.0 becomes 65535, and 0.25 * 65535 = 16383.75 is cut down to 16383.
    EXPECT_EQ(rumbling.rumbles.front(), std::make_pair(Uint16{65535}, Uint16{16383}));
    // Out-of-range strengths are clamped; no duration, no rumble.
    rumbling.rumbles.clear();
    tree.input().start_joy_vibration(2.0f, -1.0f, 0.1);
    tree.input().start_joy_vibration(1.0f, 1.0f, 0.0);
    // 2.0 is clamped to 1 and -1.0 to 0, which gives {0, 65535}. A single entry also shows that
    // the call with no duration sent nothing.
    EXPECT_EQ(rumbling.rumbles, (std::vector<std::pair<Uint16, Uint16>>{{0, 65535}}));
}

// SDL reads SDL_GAMECONTROLLERCONFIG when its controller subsystem starts, so the
// mapping is in place before the input layer opens; the device is learnt first.
TEST(ControllerMappings, OnesFromTheEnvironmentMakeAPlainJoystickAController) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    // The inner block closes the device before the subsystem is shut down; the id outlives both.
    std::string guid;
    {
        const VirtualPad learn(false);
        guid = learn.guid();
    }
    // Shut down again so that SDL starts its controllers afresh in the loop and reads the
    // environment then.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "with a mapping" : "without a mapping");
        // Declared ahead of SdlInput, so the variable is set before SDL starts and stays until the
        // input layer has gone.
        std::optional<ScopedEnv> config;
        if (mapped) {
            // SDL's mapping format is id, name, then pairs of control and source. Here leftx:a2
            // makes the joystick's axis 2 the left stick's horizontal axis.
            config.emplace("SDL_GAMECONTROLLERCONFIG",
                           guid + ",Virtual stick,a:b0,b:b1,start:b3,leftx:a2,lefty:a1,");
        }
        Clock clock{Clock::Mode::SIMULATED};
        SceneTree tree{clock};
        Input input{tree};
        SdlInput sdl{tree};
        VirtualPad stick(false);
        ASSERT_TRUE(stick.attached()) << SDL_GetError();
        sdl.poll();
        EXPECT_EQ(sdl.controller_count(), mapped ? 1u : 0u);
        stick.set_axis(2, -32768);  // the mapping's left stick, horizontal
        sdl.poll();
        // Without a mapping the device stays a plain joystick, is not opened, and its axis steers
        // nothing.
        EXPECT_FLOAT_EQ(tree.input().get_action_strength("steer_left"), mapped ? 1.0f : 0.0f);
    }
}

}  // namespace
