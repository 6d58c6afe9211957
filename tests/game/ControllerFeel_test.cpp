/*
 * Checks when the game asks the controllers to rumble and what losing a controller does to a run.
 * The fixture starts an endless run and records every vibration request that the input sends out;
 * the tests then emit game signals or call the player and look at what arrived.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "engine/input/Input.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/HeadlessScene.h"

namespace {

using State = GameManager::State;

// The game in a headless scene, with what it asks of the controllers recorded.
struct ControllerFeel : ::testing::Test {
    HeadlessScene scene;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    Input& input = scene.tree.input();
    std::vector<GameManager::Rumble> rumbles;
    // Declared after the vector that its callback fills: members are destroyed in reverse order,
    // so the connection goes first.
    Signal<float, float, double>::Connection listening =
        input.joy_vibration_requested.connect([this](float weak, float strong, double seconds) {
            rumbles.push_back({weak, strong, seconds});
        });

    // Runs once the members are set up, so a rumble at the start of a run would be recorded too
    // and break the counts below.
    ControllerFeel() { game.start_endless(); }
};

TEST_F(ControllerFeel, AnUnpluggedControllerPausesOnlyARun) {
    input.notify_joy_connection_changed(4, true);
    EXPECT_EQ(game.state, State::PLAYING);
    input.notify_joy_connection_changed(4, false);
    EXPECT_EQ(game.state, State::PAUSED);
    game.resume_game();
    game.go_to_menu();
    // A disconnect in the menu must leave both the state and the tree's pause flag alone.
    input.notify_joy_connection_changed(5, false);
    EXPECT_EQ(game.state, State::MENU);
    EXPECT_FALSE(scene.tree.paused());
}

struct Jolt {
    const char* name;
    // Takes the fixture, so that a case can reach the game as well as the global signals.
    std::function<void(ControllerFeel&)> cause;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failed case instead
// of raw bytes.
void PrintTo(const Jolt& jolt, std::ostream* out) {
    *out << jolt.name;
}

class Rumbles : public ControllerFeel, public ::testing::WithParamInterface<Jolt> {};

TEST_P(Rumbles, OncePerEventWithBothMotorsForAMoment) {
    GetParam().cause(*this);
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(rumbles.size(), 1u);
    const GameManager::Rumble& rumble = rumbles.front();
    EXPECT_GT(rumble.weak, 0.0f);
    EXPECT_GT(rumble.strong, 0.0f);
    EXPECT_LE(std::max(rumble.weak, rumble.strong), 1.0f);
    EXPECT_GT(rumble.seconds, 0.1);
    EXPECT_LT(rumble.seconds, 1.0) << "a jolt, not a buzz";
}

INSTANTIATE_TEST_SUITE_P(
    GameEvents, Rumbles,
    ::testing::Values(
        // The second death of the same run is no death: one rumble.
        Jolt{"Death",
             [](ControllerFeel&) {
                 signal_bus().player_died.emit();
                 signal_bus().player_died.emit();
             }},
        Jolt{"ShieldBreak", [](ControllerFeel&) { signal_bus().shield_broken.emit(); }},
        Jolt{"BoosterPad", [](ControllerFeel& feel) { feel.game.player.hit_booster(); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControllerFeel, DeathShakesHardestAndNothingRumblesOutsideARun) {
    signal_bus().shield_broken.emit();
    game.player.hit_booster();
    // Sent last, so the rumbles are in the order shield, booster, death, and index 2 is the death.
    signal_bus().player_died.emit();
    ASSERT_EQ(rumbles.size(), 3u);
    EXPECT_GT(rumbles[2].strong, rumbles[0].strong);
    EXPECT_GT(rumbles[2].strong, rumbles[1].strong);
    game.go_to_menu();
    signal_bus().player_died.emit();
    EXPECT_EQ(rumbles.size(), 3u);
}

}  // namespace
