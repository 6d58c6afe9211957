// The result panel's watch button and the menu's daily button, pressed with the mouse
// through the same path as the player's, in the main scene on the real physics.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/ConfigFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/DailySeed.h"
#include "game/GameManager.h"
#include "game/Replay.h"
#include "game/RunReplays.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/MainMenu.h"
#include "services/Global.h"
#include "services/Services.h"
#include "support/CaseName.h"
#include "support/FileUtil.h"
#include "support/HeadlessScene.h"
#include "support/HeardSounds.h"
#include "support/PlayedRun.h"
#include "support/ScriptedPilot.h"
#include "support/SyntheticInput.h"

namespace {

constexpr std::int64_t JULY_7_NOON = 1783425600;  // 2026-07-07 12:00 UTC
// In seconds, like the clock: one step leads from noon on 7 July to noon on the 8th.
constexpr std::int64_t DAY = 86400;

struct Screens : ::testing::Test {
    HeadlessScene scene;
    // The manager's clock reads this member on every call, so a test changes the date by changing
    // it. It is declared before the manager so that it has its value by the time the clock can be
    // asked.
    std::int64_t now = JULY_7_NOON;
    GameManager& game = scene.root().add_child(
        std::make_unique<GameManager>(GameManager::Options{.unix_clock = [this] { return now; }}));
    SyntheticInput input{scene.tree, {720.0f, 1280.0f}};

    // The frame after the click lets its effects settle, such as the layout of a panel that has
    // just opened.
    void click(const Control& control) {
        input.click(control);
        scene.run_frame();
    }
    // A run of the player's to its end and on to its result panel.
    PlayedRun play_to_result() {
        ScriptedPilot pilot(game, input, ScriptedPilot::Style::LANE_SCRIPT);
        PlayedRun run = PlayedRun::play(scene.runtime, game, &GameManager::start_endless, pilot);
        // A key still held by the pilot would go on steering whatever is played next.
        pilot.steer(0);  // keys up
        // The panel opens only some time after the death, so the loop waits for it, with a limit
        // that turns a panel that never opens into a failure.
        EXPECT_TRUE(scene.run_until([this] { return game.game_over_screen->visible(); }, 120));
        scene.run_frame();  // laid out
        return run;
    }
    // Loop iterations while the watched run plays, at most `limit`.
    void run_while_playing(int limit) {
        // Reaching the limit is not reported here; the callers check afterwards that the playback
        // ended or the panel came back.
        scene.run_until([this] { return game.state != GameManager::State::PLAYING; }, limit);
    }
    const GameOverScreen& result() const { return *game.game_over_screen; }
    static ConfigFile saved() {
        ConfigFile file;
        file.load(Global::default_save_path());
        return file;
    }
};

}  // namespace

TEST_F(Screens, WatchPlaysTheRunThatJustEndedAndReturnsToItsResult) {
    const PlayedRun run = play_to_result();
    ASSERT_GT(run.score, 0);
    ASSERT_TRUE(result().watch_button().visible());
    const std::string score_line = result().result_label().text();
    const std::string coins_line = result().coins_label().text();
    const int coins = global().coins;
    // The save is kept as its whole text, so any change the watching made to the file would show,
    // not just one in the coins.
    const std::string save = read_text_file(Global::default_save_path());
    // Collected in a list and not a single string, so that a verdict sent twice would be noticed.
    std::vector<std::string> verdicts;
    const auto ended = game.playback_ended.connect(
        [&verdicts](const ReplayPlayer::Verdict& verdict) { verdicts.push_back(verdict.message); });

    // Only the first sound is checked, because the replayed run goes on to make sounds of its own.
    HeardSounds heard;
    click(result().watch_button());
    ASSERT_FALSE(heard.names().empty());
    EXPECT_EQ(heard.names().front(), "click");
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
    EXPECT_TRUE(game.replays().playing_back());
    EXPECT_FALSE(result().visible());
    EXPECT_TRUE(game.hud->visible());
    // The replay needs as many ticks as the run took; the 60 more are a margin for getting to its
    // end.
    run_while_playing(static_cast<int>(run.ticks) + 60);

    // It played out exactly as the run did, left the purse and the save alone, and
    // came back to the same panel.
    ASSERT_EQ(verdicts.size(), 1u);
    // A run of 120 points and 3 coins, for example, must give "verified score=120 coins=3".
    EXPECT_EQ(verdicts[0], "verified score=" + std::to_string(run.score) +
                               " coins=" + std::to_string(run.coins));
    ASSERT_TRUE(scene.run_until([this] { return result().visible(); }, 120));
    EXPECT_EQ(result().result_label().text(), score_line);
    EXPECT_EQ(result().coins_label().text(), coins_line);
    EXPECT_TRUE(result().watch_button().visible());
    EXPECT_EQ(global().coins, coins);
    EXPECT_EQ(read_text_file(Global::default_save_path()), save);
}

TEST_F(Screens, AfterWatchingRetryIsARunOfThePlayersOwnAgain) {
    play_to_result();
    click(result().watch_button());
    // Watched at double speed; the next run is the player's, at the normal pace.
    scene.tree.set_tick_scale(GameManager::PLAYBACK_FAST);
    // The limit is only an upper bound, 36000 iterations; the loop stops as soon as the playback
    // does.
    run_while_playing(60 * 60 * 10);
    ASSERT_TRUE(scene.run_until([this] { return result().visible(); }, 120));
    scene.run_frame();
    // The path finds the button by its place in the panel, so its text is checked before the click
    // to be sure that it is the retry button.
    const auto* retry = result().get_node_as<Button>("Center/Panel/Box/Button4");
    ASSERT_NE(retry, nullptr);
    ASSERT_EQ(retry->text(), "دوباره");
    click(*retry);
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
    EXPECT_FALSE(game.replays().playing_back());
    // The double speed was set on the tree, which outlives the playback. Left there, it would rush
    // the player's own run.
    EXPECT_EQ(scene.tree.tick_scale(), 1.0);
    // It is recorded and kept like any other.
    const auto before = game.replays().last_saved();
    ScriptedPilot pilot(game, input, ScriptedPilot::Style::LANE_SCRIPT);
    const PlayedRun next = PlayedRun::play(scene.runtime, game, &GameManager::restart_run, pilot);
    // A new value here means that this run was saved as a replay of its own, which the watched one
    // does not count as.
    EXPECT_NE(game.replays().last_saved(), before);
    EXPECT_GT(next.score, 0);
}

TEST_F(Screens, LeavingAWatchForTheMenuEndsIt) {
    play_to_result();
    click(result().watch_button());
    scene.run_ticks(30);
    // The watch is left halfway, from the pause, so the playback has not ended by itself. Going to
    // the menu must end it, or the next start would still be a replay.
    game.pause_game();
    scene.run_frame();
    game.go_to_menu();
    EXPECT_FALSE(game.replays().playing_back());
    scene.run_frame();
    click(*game.main_menu->start_button());
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
    EXPECT_FALSE(game.replays().playing_back());
}

TEST_F(Screens, NoWatchIsOfferedWithoutAReplayOfTheRun) {
    // The scripted modes keep no replays, so their result panel has nothing to watch.
    HeadlessScene scripted;
    // The run modes are given when the manager is built, so this case needs a second manager, in a
    // scene of its own.
    GameManager& autotest = scripted.root().add_child(
        std::make_unique<GameManager>(GameManager::Options{.modes = RunModes{RunMode::AUTOTEST}}));
    scripted.run_frame();
    autotest._on_player_died();
    ASSERT_TRUE(scripted.run_until([&] { return autotest.game_over_screen->visible(); }, 120));
    EXPECT_FALSE(autotest.game_over_screen->watch_button().visible());
    // Called directly, past the hidden button: without a replay it must leave the game as it is.
    autotest.watch_last_run();
    EXPECT_FALSE(autotest.replays().playing_back());
}

// --- The daily button.

TEST_F(Screens, TheDailyButtonClicksThenStartsTheDaysTrack) {
    game.go_to_menu();
    scene.run_frame();
    HeardSounds heard;
    ASSERT_NE(game.main_menu->daily_button(), nullptr);
    click(*game.main_menu->daily_button());
    // The full list is compared, so any sound besides the one click would fail.
    EXPECT_EQ(heard.names(), std::vector<std::string>{"click"});
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
    EXPECT_EQ(game.run_mode(), Replay::Mode::DAILY);
    // The date is packed as year, month and day, 2026 * 10000 + 7 * 100 + 7, and comes from the
    // fixture's clock.
    EXPECT_EQ(game.daily_date(), 20260707u);
    EXPECT_FALSE(game.main_menu->visible());
}

struct DailyBestCase : NamedCase<DailyBestCase> {
    int date;
    int score;
    const char* shown;
};

class DailyBestLine : public Screens, public ::testing::WithParamInterface<DailyBestCase> {};

TEST_P(DailyBestLine, ShowsTodaysBestOnly) {
    // Set before the menu opens, which is when the line is expected to take up the saved values.
    global().daily_best_date = GetParam().date;
    global().daily_best_score = GetParam().score;
    game.go_to_menu();
    scene.run_frame();
    ASSERT_NE(game.main_menu->daily_best(), nullptr);
    EXPECT_EQ(game.main_menu->daily_best()->text(), GetParam().shown);
}

// Yesterday's 900 is the higher score but carries 20260706, not the clock's 20260707, so it is
// hidden like no score at all.
INSTANTIATE_TEST_SUITE_P(
    Saves, DailyBestLine,
    ::testing::Values(DailyBestCase{"None", 0, 0, MainMenu::NO_DAILY_BEST},
                      DailyBestCase{"Today", 20260707, 530, "بهترین امروز: 530"},
                      DailyBestCase{"Yesterday", 20260706, 900, MainMenu::NO_DAILY_BEST}),
    CaseName());

TEST_F(Screens, ADailyRunsScoreShowsOnReturnAndIsGoneTheNextDay) {
    game.go_to_menu();
    scene.run_frame();
    click(*game.main_menu->daily_button());
    // Two seconds of play give the score time to rise above zero, which the assertion below relies
    // on.
    scene.run_ticks(120);
    game._on_player_died();
    // The menu shows whole points, so 12.8 would have to appear as 12.
    const int score = static_cast<int>(std::floor(game._score));
    ASSERT_GT(score, 0);
    game.go_to_menu();
    scene.run_frame();
    EXPECT_EQ(game.main_menu->daily_best()->text(), "بهترین امروز: " + std::to_string(score));
    now += DAY;
    // The menu is left and entered again, so that its line is worked out afresh against the new
    // date.
    game.start_endless();
    game.go_to_menu();
    scene.run_frame();
    EXPECT_EQ(game.main_menu->daily_best()->text(), MainMenu::NO_DAILY_BEST);
}
