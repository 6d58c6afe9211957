/*
 * Checks how a run pauses and resumes when the cancel key, a loss of window focus or the menu's
 * restart signal asks for it. Each test begins inside a running endless game, feeds SDL events to
 * the input layer, and then compares the game's state with the tree's paused flag or the panel's
 * visibility, which have to change together.
 */
#include "game/ui/PauseMenu.h"

#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "support/HeadlessScene.h"
#include "support/SyntheticInput.h"

namespace {

// The main scene in a run, with keys and window events arriving through SDL's path.
struct PauseKeys : ::testing::Test {
    HeadlessScene scene;
    // Built from the scene's tree, so it has to be declared after the scene: members initialise in
    // declaration order.
    SyntheticInput input{scene.tree};
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());

    PauseKeys() {
        // The run starts before each test body; a test that needs the menu state has to leave the
        // run first.
        game.start_endless();
        scene.run_ticks(5);
    }
    // Sends down and up with no tick between them. The tests read the state straight afterwards,
    // so the game has to react while the event is being delivered.
    void press(SDL_Scancode key, bool repeat = false) {
        input.key(key, true, repeat);
        input.key(key, false);
    }
    void window_event(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        input.sdl().handle_event(event);
    }
};

TEST_F(PauseKeys, OnePressPausesWithThePanelShowingTheNextResumes) {
    ASSERT_NE(game.pause_menu, nullptr);
    EXPECT_FALSE(game.pause_menu->visible());
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game.state, GameManager::State::PAUSED);
    EXPECT_TRUE(scene.tree.paused());
    EXPECT_TRUE(game.pause_menu->visible());
    scene.run_ticks(3);  // timers and the UI run; the press that paused is spent
    EXPECT_EQ(game.state, GameManager::State::PAUSED);
    press(SDL_SCANCODE_ESCAPE, true);  // a key repeat does not resume
    EXPECT_EQ(game.state, GameManager::State::PAUSED);
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
    EXPECT_FALSE(scene.tree.paused());
    EXPECT_FALSE(game.pause_menu->visible());
}

TEST_F(PauseKeys, CancelOutsideARunDoesNothing) {
    game.go_to_menu();
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game.state, GameManager::State::MENU);
    EXPECT_FALSE(scene.tree.paused());
    EXPECT_FALSE(game.pause_menu->visible());
}

TEST_F(PauseKeys, LosingFocusPausesAndCancelResumes) {
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(game.state, GameManager::State::PAUSED);
    EXPECT_TRUE(game.pause_menu->visible());
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);  // already paused: nothing more
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
}

TEST_F(PauseKeys, RestartWhilePausedWaitsForTheResume) {
    press(SDL_SCANCODE_ESCAPE);
    press(SDL_SCANCODE_R);  // the game's key handler stops with the game
    EXPECT_EQ(game.state, GameManager::State::PAUSED);
    // Stands in for a click on the menu's button. The next line expects the new state at once,
    // without a tick.
    game.pause_menu->restart_pressed.emit();
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
    EXPECT_FALSE(scene.tree.paused());
    EXPECT_FALSE(game.pause_menu->visible());
}

}  // namespace
