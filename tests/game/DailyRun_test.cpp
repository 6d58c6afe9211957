#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/ConfigFile.h"
#include "game/BuildIdentity.h"
#include "game/Ghost.h"
#include "game/Replay.h"
#include "game/TrackSegment.h"
#include "services/Global.h"
#include "services/Services.h"
#include "support/HeadlessScene.h"
#include "support/PlayedRun.h"
#include "support/RunBinary.h"

namespace {

constexpr std::int64_t JULY_7_NOON = 1783425600;  // 2026-07-07 12:00 UTC
constexpr std::int64_t DAY = 86400;

// The game on the daily track, its clock in the test's hand.
struct DailyRuns : ::testing::Test {
    HeadlessScene scene;
    std::int64_t now = JULY_7_NOON;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>(
        GameManager::Options{.daily = true, .unix_clock = [this] { return now; }}));
    SyntheticInput input{scene.tree};

    PlayedRun play(ScriptedPilot::Style style) {
        ScriptedPilot pilot(game, input, style);
        return PlayedRun::play(scene.runtime, game, &GameManager::start_daily, pilot);
    }

    // The layout of the ring as the run starts: each segment's heading and what waits
    // on it.
    std::vector<double> layout() const {
        std::vector<double> out;
        for (const TrackSegment* seg : game.track_generator.segments()) {
            out.push_back(seg->yaw);
            out.push_back(seg->pitch);
            for (int i = 0; i < seg->pending_count; ++i)
                out.push_back(seg->pending[i].lane * 10 + seg->pending[i].type);
        }
        return out;
    }
};

std::string autotest_on(const std::string& moment) {
    RunOptions options;
    options.program = "/usr/bin/faketime";
    return run_binary({"-f", "@" + moment, ZARVEL_BINARY, "--headless", "--daily", "--autotest",
                       "--seed", "1"},
                      options)
        .output;
}

}  // namespace

TEST(DailyTrack, TwoProcessesOnOneUtcDateRunTheSameTrackAndTheNextDayAnother) {
    const std::string morning = autotest_on("2026-07-07 00:00:05");
    ASSERT_NE(morning.find("[autotest] end"), std::string::npos) << morning;
    EXPECT_EQ(autotest_on("2026-07-07 23:59:50"), morning);
    EXPECT_NE(autotest_on("2026-07-08 00:00:05"), morning);
}

TEST_F(DailyRuns, EveryRunOfTheDayStartsOnTheSameTrack) {
    const std::vector<double> first = layout();
    play(ScriptedPilot::Style::LANE_SCRIPT);
    game.start_endless();  // an endless run between draws from the generator
    scene.run_ticks(200);
    game.start_daily();
    EXPECT_EQ(layout(), first);
    now += DAY;
    game.start_daily();
    EXPECT_NE(layout(), first);
}

TEST_F(DailyRuns, TheDaysBestScoreIsKeptBesideTheRecord) {
    const Global& progress = global();
    const PlayedRun first = play(ScriptedPilot::Style::HANDS_OFF);
    EXPECT_EQ(progress.daily_best_date, 20260707);
    EXPECT_EQ(progress.daily_best_score, first.score);

    // Another run the same day counts only if it is better; two runs that end apart.
    const PlayedRun second = play(ScriptedPilot::Style::LANE_SCRIPT);
    ASSERT_NE(second.score, first.score);
    const int best = std::max(first.score, second.score);
    EXPECT_EQ(progress.daily_best_score, best);
    EXPECT_EQ(progress.high_score, best);

    // The next day starts afresh, with a worse run all the same.
    now += DAY;
    const PlayedRun next_day = play(first.score < second.score ? ScriptedPilot::Style::HANDS_OFF
                                                               : ScriptedPilot::Style::LANE_SCRIPT);
    EXPECT_EQ(progress.daily_best_date, 20260708);
    EXPECT_EQ(progress.daily_best_score, next_day.score);
    EXPECT_EQ(progress.high_score, std::max(best, next_day.score));

    ConfigFile saved;
    ASSERT_EQ(saved.load(progress.SAVE_PATH), ConfigFile::LoadResult::LOADED);
    EXPECT_EQ(saved.get_int("progress", "daily_best_date"), 20260708);
    EXPECT_EQ(saved.get_int("progress", "daily_best_score"), next_day.score);
    EXPECT_EQ(saved.get_int("progress", "high_score"), progress.high_score);
}

TEST_F(DailyRuns, TheGhostFollowsTheBestRunAndTouchesNothing) {
    // The best run's path, tick by tick.
    std::vector<glm::vec3> path;
    {
        ScriptedPilot hands_off(game, input, ScriptedPilot::Style::HANDS_OFF);
        game.start_daily();
        EXPECT_EQ(game.replays().ghost(), nullptr);  // nothing to race yet
        path.push_back(game.player.global_position());
        while (game.state == GameManager::State::PLAYING) {
            scene.run_frame();
            path.push_back(game.player.global_position());
        }
    }
    ASSERT_GT(path.size(), 100u);

    // A run the same day, steered elsewhere: the ghost rolls where the best run went.
    ScriptedPilot keys(game, input, ScriptedPilot::Style::LANE_SCRIPT);
    game.start_daily();
    const Ghost* ghost = game.replays().ghost();
    ASSERT_NE(ghost, nullptr);
    float widest = 0.0f, worst = 0.0f, total = 0.0f;
    std::size_t compared = 0;
    for (std::size_t tick = 0; game.state == GameManager::State::PLAYING; ++tick) {
        if (tick < path.size()) {
            const float off = glm::distance(ghost->global_position(), path[tick]);
            worst = std::max(worst, off);
            total += off;
            ++compared;
            widest = std::max(
                widest, glm::distance(ghost->global_position(), game.player.global_position()));
        }
        keys.steer(tick);
        scene.run_frame();
    }
    // Rounded to 1/64 and smoothed between points five times a second: close on the
    // whole, a little off where the best run struck something.
    EXPECT_LT(total / static_cast<float>(compared), 0.03f);
    EXPECT_LT(worst, 0.3f);
    EXPECT_GT(widest, 1.5f);  // the two were apart

    // The run beside the ghost plays out the same without it.
    const BinaryRun check =
        run_binary({"--headless", "--verify", game.replays().last_saved()->string()});
    EXPECT_EQ(check.exit_code, 0) << check.output << check.errors;
}

TEST(EndlessGhost, WithTheSettingOnAnEndlessRunRacesTheBestOnItsTrack) {
    HeadlessScene scene;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    SyntheticInput input{scene.tree};
    global().ghost_in_endless = true;
    ScriptedPilot pilot(game, input, ScriptedPilot::Style::LANE_SCRIPT);
    const PlayedRun best = PlayedRun::play(scene.runtime, game, &GameManager::start_endless, pilot);
    ASSERT_FALSE(best.replay.empty());

    game.start_endless();
    const Ghost* ghost = game.replays().ghost();
    ASSERT_NE(ghost, nullptr);
    // On the best run's track: the ghost starts with the ball and the same rows lie ahead.
    EXPECT_LT(glm::distance(ghost->global_position(), game.player.global_position()), 0.05f);
    const Replay loaded = *Replay::read_file(best.replay, BuildIdentity::simulation()).replay;
    EXPECT_EQ(game.track_generator.rng().seed_value(), loaded.track_seed);

    global().ghost_in_endless = false;
    game.start_endless();
    EXPECT_EQ(game.replays().ghost(), nullptr);
}
