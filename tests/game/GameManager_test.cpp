/*
 * Drives a whole GameManager in a headless scene and checks its run rules: score and speed cap,
 * the ways a run ends, pausing, restarting and pickups. The fixture adds the game to a fresh scene
 * for each test, which already starts a run, and keeps references to its ball and track. Tests set
 * up a moment by writing internal fields or emitting on the shared signal bus, then advance frames
 * or ticks and read fields and signals back. High score and coins live in the global service, so
 * tests set or read them before the death that changes them.
 */
#include "game/GameManager.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/InputEventKey.h"
#include "game/BoosterPad.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/TrackGenerator.h"
#include "game/TrackSegment.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"

namespace {

using State = GameManager::State;

// Members are built in the order they stand: the scene must exist before the game joins its root,
// and the game before references into it are taken.
struct GameFixture : ::testing::Test {
    HeadlessScene scene;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    Player& ball = game.player;
    TrackGenerator& track = game.track_generator;

    // Only the down event carries the echo flag, which marks a key repeat; the release follows at
    // once, so no key stays held between calls.
    void press(SDL_Scancode key, bool echo = false) {
        InputEventKey down(key, true, echo);
        scene.tree.dispatch_input(down);
        InputEventKey up(key, false);
        scene.tree.dispatch_input(up);
    }
    // Lays every segment after the safe three straight and level, for good.
    void straighten_track() {
        // The head goes where the fourth segment begins, so the new stretch joins the three that
        // stay. Position, angles and event are set before the loop because the segments are placed
        // from them.
        track._head_pos = {0.0, 0.0,
                           TrackGenerator::TRACK_START_Z - 3 * TrackGenerator::SEGMENT_LENGTH};
        track._yaw = track._pitch = 0.0;
        track._event = CurveEvent::STRAIGHT;
        // A count of 1073741824 does not run out during a test, so no curve follows the straight.
        track._event_left = 1 << 30;
        for (int i = 3; i < TrackGenerator::SEGMENT_COUNT; ++i)
            track._place_segment(*track.segments()[i], i);
        // Comes after the placing, since it empties what the segments hold at this moment.
        clear_obstacles();
    }
    // Drops the obstacles still waiting to spring up and the booster pads, so the
    // stretch stays empty.
    void clear_obstacles() {
        for (TrackSegment* seg : track.segments()) {
            seg->pending_count = 0;
            seg->booster->deactivate();
        }
    }
    // Obstacles still spring up but lie on no layer, so the road is clear to roll on.
    void disarm_obstacles() {
        for (TrackSegment* segment : track.segments()) {
            for (Obstacle* obstacle : segment->obstacles)
                obstacle->set_collision_layer(0);
        }
    }
};

TEST_F(GameFixture, SceneWiresItsFourChildrenAndStartsARun) {
    EXPECT_EQ(ball.parent(), &game);
    EXPECT_EQ(track.parent(), &game);
    EXPECT_EQ(track.target, &ball);
    EXPECT_EQ(ball.track, &track);
    EXPECT_EQ(game.state, State::PLAYING);
    EXPECT_FALSE(ball.frozen());
    EXPECT_EQ(ball.global_position(), GameManager::SPAWN_POINT);
}

// The rows follow difficulty = score / 600, held to at most 1, and cap = 12 + 6 * difficulty: 300
// gives 0.5 and 15, while 2500 is held to 1 and 18.
struct SpeedCase : NamedCase<SpeedCase> {
    double score, difficulty, cap;
};

class SpeedCap : public GameFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedCap, FollowsTheScoreUpTo600) {
    ball.set_frozen(true);  // still: the score does not move during the tick
    game._score = GetParam().score;
    scene.run_frame();
    EXPECT_DOUBLE_EQ(track.difficulty, GetParam().difficulty);
    EXPECT_DOUBLE_EQ(ball.max_forward_speed, GetParam().cap);
}

INSTANTIATE_TEST_SUITE_P(Scores, SpeedCap,
                         ::testing::Values(SpeedCase{"AtZero", 0, 0, 12},
                                           SpeedCase{"At300", 300, 0.5, 15},
                                           SpeedCase{"At600", 600, 1, 18},
                                           SpeedCase{"At2500", 2500, 1, 18}),
                         CaseName());

// A new score is announced when its whole part differs from _score_shown. That starts at -1, so
// even a score of 0 counts as a change on the first tick.
TEST_F(GameFixture, ScoreChangedFiresOnceOnTheFirstTickAndThenOnEachWholeUnit) {
    game.start_endless();
    std::vector<double> emitted;
    auto connection =
        signal_bus().score_changed.connect([&](double score) { emitted.push_back(score); });
    scene.run_frame();
    ASSERT_EQ(emitted.size(), 1u) << "_score_shown starts at -1";
    EXPECT_EQ(game._score_shown, 0);
    scene.run_ticks(240);
    ASSERT_GT(game._score, 20.0);
    // One signal for 0 and one for each unit reached: a score of 23.4 means 24 signals. This holds
    // as long as no tick carries the score past a whole unit unannounced.
    EXPECT_EQ(emitted.size(), static_cast<std::size_t>(std::floor(game._score)) + 1);
    for (std::size_t i = 1; i < emitted.size(); ++i) {
        EXPECT_GT(std::floor(emitted[i]), std::floor(emitted[i - 1]))
            << "only when the whole score changes";
    }
}

struct FallCase : NamedCase<FallCase> {
    float height;
    bool dies;
};

class FallCheck : public GameFixture, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallCheck, EndsTheRunOnlyBelowMinusEight) {
    // Frozen, the ball keeps the height it is given, so the frame judges exactly that number. The
    // limit is strict: -8 itself survives.
    ball.set_frozen(true);
    ball.set_global_position(
        {0.0f, GetParam().height, 0.0f});  // over segment 0, whose floor is at 0
    scene.run_frame();
    EXPECT_EQ(game.state, GetParam().dies ? State::GAMEOVER : State::PLAYING);
}

INSTANTIATE_TEST_SUITE_P(Heights, FallCheck,
                         ::testing::Values(FallCase{"Above", -7.99f, false},
                                           FallCase{"ExactlyAtTheLimit", -8.0f, false},
                                           FallCase{"JustBelow", -8.001f, true},
                                           FallCase{"FarBelow", -30.0f, true}),
                         CaseName());

// The first death moves the state to GAMEOVER, and later ones must then change nothing. Banking
// the 4 coins twice would show as 8.
TEST_F(GameFixture, TwoDeathsInOneTickEndTheRunOnce) {
    int ended = 0;
    auto connection = signal_bus().run_ended.connect([&] { ++ended; });
    game._run_coins = 4;
    const int coins_before = global().coins;
    signal_bus().player_died.emit();
    signal_bus().player_died.emit();
    game._on_player_died();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(game.state, State::GAMEOVER);
    EXPECT_EQ(global().coins, coins_before + 4);
    EXPECT_TRUE(ball.frozen());
}

// The high score is stored at the moment of death, while the result signal waits. Scores are cut
// to whole numbers, 42.7 to 42, and the record flag turns into 1 in the int list.
TEST_F(GameFixture, ResultShowsAfterTheDelayWithTheRecord) {
    std::vector<std::vector<int>> shown;
    auto connection = game.result_shown.connect([&](int score, int best, bool record, int coins) {
        shown.push_back({score, best, record, coins});
    });
    global().high_score = 10;
    game._score = 42.7;
    game._run_coins = 3;
    game._on_player_died();
    EXPECT_EQ(global().high_score, 42);
    // At 60 ticks a second, 35 ticks are 0.583 s and 37 are 0.617 s, so the delay must end between
    // the two.
    scene.run_ticks(35);
    EXPECT_TRUE(shown.empty());
    scene.run_ticks(2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<int>{42, 42, 1, 3}));
}

// The whole scores are compared: 42.9 counts as 42, which ties the best and does not beat it.
TEST_F(GameFixture, ScoreEqualToTheBestIsNoRecord) {
    std::vector<bool> records;
    auto connection =
        game.result_shown.connect([&](int, int, bool record, int) { records.push_back(record); });
    global().high_score = 42;
    game._score = 42.9;
    game._on_player_died();
    scene.run_ticks(40);
    EXPECT_EQ(records, std::vector<bool>{false});
    EXPECT_EQ(global().high_score, 42);
}

TEST_F(GameFixture, RestartWithinTheDelayStartsANewRunAndTheResultNeverShows) {
    int shown = 0;
    auto connection = game.result_shown.connect([&](int, int, bool, int) { ++shown; });
    scene.run_ticks(30);
    game._on_player_died();
    scene.run_ticks(18);  // 0.3 s
    press(SDL_SCANCODE_R);
    EXPECT_EQ(game.state, State::PLAYING);
    EXPECT_EQ(game._score, 0.0);
    // With the 18 ticks before the restart this makes 78, well past the delay, so a result still
    // pending from the old run would have shown.
    scene.run_ticks(60);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(game.state, State::PLAYING);
}

TEST_F(GameFixture, RestartKeyRepeatDoesNotCount) {
    game._on_player_died();
    press(SDL_SCANCODE_R, true);
    EXPECT_EQ(game.state, State::GAMEOVER);
}

TEST_F(GameFixture, MenuIgnoresRestartAndCancel) {
    game.go_to_menu();
    EXPECT_TRUE(ball.frozen());
    press(SDL_SCANCODE_R);
    EXPECT_EQ(game.state, State::MENU);
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game.state, State::MENU);
    EXPECT_FALSE(scene.tree.paused());
}

TEST_F(GameFixture, CancelPausesARunAndTheTickStops) {
    scene.run_ticks(10);
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game.state, State::PAUSED);
    EXPECT_TRUE(scene.tree.paused());
    const glm::vec3 at = ball.global_position();
    scene.run_ticks(30);
    EXPECT_EQ(ball.global_position(), at) << "physics stops with the game";
    game.resume_game();
    EXPECT_EQ(game.state, State::PLAYING);
    EXPECT_FALSE(scene.tree.paused());
}

TEST_F(GameFixture, FocusLossPausesOnlyARun) {
    scene.tree.input().notify_focus_lost(Input::FocusLoss::WINDOW);
    EXPECT_EQ(game.state, State::PAUSED);
    // Called while the game is paused, so the last check also proves that going to the menu lifts
    // the pause.
    game.go_to_menu();
    scene.tree.input().notify_focus_lost(Input::FocusLoss::APPLICATION);
    EXPECT_EQ(game.state, State::MENU);
    EXPECT_FALSE(scene.tree.paused());
}

TEST_F(GameFixture, CoinsAndItemsOutsideARunAreIgnored) {
    game._on_player_died();
    signal_bus().coin_picked.emit();
    signal_bus().powerup_picked.emit(PowerUp::BOOST);
    EXPECT_EQ(game._run_coins, 0);
    EXPECT_EQ(ball.boost_time_left, 0.0);
    game.start_endless();
    signal_bus().coin_picked.emit();
    signal_bus().powerup_picked.emit(PowerUp::BOOST);
    EXPECT_EQ(game._run_coins, 1);
    // No tick runs after the pickup, so the full duration is still there to compare exactly.
    EXPECT_EQ(ball.boost_time_left, Player::BOOST_DURATION);
}

TEST_F(GameFixture, BallAtItsCapRollsTenStraightSegmentsWithoutAHop) {
    straighten_track();
    disarm_obstacles();
    int landings = 0;
    auto connection = ball.landed.connect([&](double) { ++landings; });
    ASSERT_TRUE(scene.run_until(
        [&] {
            // Repeated on each check, because segments laid while the ball rolls can bring new
            // obstacles and pads.
            clear_obstacles();
            return -ball.linear_velocity().z > 11.5f;
        },
        600));
    // Landings from the run-up do not count; the measured stretch starts with the ball at speed.
    landings = 0;
    const float start_z = ball.global_position().z;
    float max_up = 0.0f, max_down = 0.0f;
    // Forward is towards negative z, so ten segments on means a smaller z than the start.
    while (ball.global_position().z > start_z - 10 * TrackGenerator::SEGMENT_LENGTH) {
        clear_obstacles();
        scene.run_frame();
        ASSERT_EQ(game.state, State::PLAYING);
        max_up = std::max(max_up, ball.linear_velocity().y);
        max_down = std::min(max_down, ball.linear_velocity().y);
        // A short loss of contact is allowed, as long as it is too brief to count as a landing.
        EXPECT_LE(ball.air_time(), Player::LANDING_AIR_TIME);
    }
    EXPECT_LT(max_up, 0.3f);
    EXPECT_GT(max_down, -0.3f);
    EXPECT_EQ(landings, 0);
    EXPECT_GT(-ball.linear_velocity().z, 11.5f) << "still at (the rising) cap";
}

}  // namespace
