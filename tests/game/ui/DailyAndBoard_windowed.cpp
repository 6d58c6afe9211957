// The menu's daily and leaderboard buttons, the leaderboard panel with entries from a
// loopback backend, and a daily run racing the ghost of the day's best, drawn in a real
// window at a landscape desktop size and a portrait phone size. The images go to
// build/test-output/.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/Label.h"
#include "engine/ui/VBoxContainer.h"
#include "game/GameManager.h"
#include "game/Ghost.h"
#include "game/ReplayStore.h"
#include "game/RunReplays.h"
#include "game/ui/LeaderboardPanel.h"
#include "game/ui/MainMenu.h"
#include "services/Global.h"
#include "services/ServerManager.h"
#include "services/Services.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"
#include "support/PlayedRun.h"
#include "support/ScreensWindow.h"
#include "support/ScriptedPilot.h"
#include "support/SyntheticInput.h"
#include "support/TestBackend.h"
#include "support/UiWindow.h"

namespace {

using Json = nlohmann::ordered_json;

// Builds a full answer of the leaderboard endpoint with twelve entries, their names in Persian and
// Latin script. User ids run from 100 to 111, so id 103 stands at rank 4.
Json leaderboard() {
    const char* names[] = {"ستاره", "Rider", "نیلوفر", "Nova_9", "پرواز", "Kite",
                           "شهاب",  "Orbit", "ماهان",  "Pixel",  "آرش",   "Comet"};
    Json entries = Json::array();
    int score = 4820;
    for (int i = 0; i < 12; ++i) {
        // i % 3 is 1 for i = 1, 4, 7 and 10, so ranks 2, 5, 8 and 11 are unverified and the
        // picture shows rows with and without the mark.
        entries.push_back({{"rank", i + 1},
                           {"user_id", 100 + i},
                           {"username", names[i]},
                           {"score", score},
                           {"verified", i % 3 != 1}});
        // The gap grows by 37 each time: 4820, 4650, 4443 and so on down to 915, so the scores
        // fall strictly and stay positive.
        score -= 170 + 37 * i;
    }
    return {
        {"success", true},
        {"data",
         {{"game", "zarvel"}, {"page", 1}, {"limit", 20}, {"total", 57}, {"entries", entries}}}};
}

// Each case gets its own loopback server and a game in a real window. The runtime can be closed
// and opened again within a test, which record_best_daily() does to put a replay in place first.
class DailyAndBoard : public ScreensWindow {
protected:
    TestBackend backend;

    void SetUp() override { open_window(); }
    // The same window as every screen's, talking to the loopback backend.
    void open_window() {
        // The seed is the one the headless scene uses. The window keeps the size of its case, and
        // without vsync its frames do not wait for the display.
        RuntimeOptions options{.window = true, .seed = HeadlessScene::SEED};
        options.window_options.size = GetParam().size;
        options.window_options.resizable = false;
        options.window_options.vsync = false;
        options.api_base = backend.base_url();
        options.api_ca_file = backend.ca_file();
        std::string error;
        runtime = Runtime::create(options, error);
        ASSERT_TRUE(runtime) << error;
        // The game must be told that it is not headless and be given the window's renderer. The
        // tree owns it, so the pointer is good only as long as this runtime.
        game = &runtime->root().add_child(std::make_unique<GameManager>(
            GameManager::Options{.headless = false, .view = &runtime->renderer()}));
        global().high_score = 1234;
    }
    // The day's best, played headless (a window would draw every frame of it) into the
    // folder of runs the window's game reads: a run that steers about, then leaves the
    // track.
    void record_best_daily() {
        // This ends the window's runtime before the headless one starts. game pointed into its
        // tree and must not be used until open_window() sets it again.
        runtime.reset();
        // Declared outside the block because the path is needed after the headless scene is gone.
        std::filesystem::path best;
        {
            HeadlessScene scene;
            GameManager& headless = scene.root().add_child(std::make_unique<GameManager>());
            SyntheticInput input{scene.tree};
            ScriptedPilot script(headless, input, ScriptedPilot::Style::LANE_SCRIPT);
            const PlayedRun run =
                PlayedRun::play(scene.runtime, headless, &GameManager::start_daily, script);
            ASSERT_FALSE(run.replay.empty());
            // The copy lies outside the folder of runs and outlasts the headless scene; it is
            // moved into place once that scene has ended.
            best = data_home.path() / "best.zrp";
            std::filesystem::copy_file(run.replay, best);
        }
        const std::filesystem::path folder = ReplayStore::default_directory();
        std::filesystem::create_directories(folder);
        // A rename works only within one file system, and it replaces a file already bearing this
        // name.
        std::filesystem::rename(best, folder / "run-00000001.zrp");
        // The window comes last, so the replay is already in the folder when the new game is
        // built.
        open_window();
    }
    // Measured in the units of the UI layer, the same space as the controls' global rectangles,
    // not in window pixels.
    Rect2 view() const { return {{0.0f, 0.0f}, game->_ui_layer->size()}; }
    // The near edges are strict and the far edges allow half a unit for rounding: in a view 1280
    // wide, a right edge at 1280.4 passes and one at 1280.6 fails.
    static bool inside(const Rect2& outer, const Rect2& inner) {
        return inner.position.x >= outer.position.x && inner.position.y >= outer.position.y &&
               inner.end().x <= outer.end().x + 0.5f && inner.end().y <= outer.end().y + 0.5f;
    }
};

}  // namespace

TEST_P(DailyAndBoard, TheMenuButtonsAndTheLeaderboardFitTheView) {
    // The stored best gets today's date from DailySeed, before the menu opens.
    global().daily_best_date = static_cast<int>(DailySeed().date());
    global().daily_best_score = 530;
    game->go_to_menu();
    MainMenu& menu = *game->main_menu;
    // Six frames are drawn before the buttons are measured, so their rectangles come from a menu
    // already shown at this window size.
    UiWindow::save(frames(6), shot("menu_daily"));
    for (const Button* button :
         {menu.start_button(), menu.daily_button(), menu.leaderboard_button(), menu.shop_button(),
          menu.settings_button()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(inside(view(), button->get_global_rect())) << button->text();
    }

    // Signing in has to come before open(), since the own rank is requested only for a signed-in
    // player. Id 103 is the fourth entry above, in line with the rank 4 answered below.
    server_manager().access_token = "acc-103";
    server_manager().user_id = 103;
    backend.on("GET", "/leaderboard", TestBackend::Reply::record(leaderboard()));
    backend.on("GET", "/leaderboard/me",
               TestBackend::Reply::record(
                   {{"success", true},
                    {"data", {{"rank", 4}, {"score", 4209}, {"verified", true}, {"total", 57}}}}));
    menu.leaderboard()->open();
    // The 1 ms sleep gives the network time between frames. The cap ends the wait after 2000
    // rounds, at least two seconds, so a load that hangs fails the ASSERT below instead of
    // blocking the test.
    for (int i = 0; i < 2000 && menu.leaderboard()->loading(); ++i) {
        runtime->run_iteration();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(menu.leaderboard()->loading());
    UiWindow::save(frames(4), shot("leaderboard"));
    ASSERT_EQ(menu.leaderboard()->rows()->child_count(), 12u);
    EXPECT_TRUE(menu.leaderboard()->own_rank()->visible());
    const auto* panel = menu.leaderboard()->get_node_as<Control>("Center/Panel");
    EXPECT_TRUE(inside(view(), panel->get_global_rect()));
    EXPECT_TRUE(inside(view(), menu.leaderboard()->back_button()->get_global_rect()));

    // The new answer takes the place of the earlier one for this path, and the panel is opened
    // again without being closed, so the status must replace a board that was already showing.
    backend.on("GET", "/leaderboard", TestBackend::Reply::html_500());
    menu.leaderboard()->open();
    for (int i = 0; i < 2000 && menu.leaderboard()->loading(); ++i) {
        runtime->run_iteration();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    UiWindow::save(frames(2), shot("leaderboard_unavailable"));
    EXPECT_EQ(menu.leaderboard()->status()->text(), LeaderboardPanel::UNAVAILABLE);
}

TEST_P(DailyAndBoard, ADailyRunRacesTheGhostOfTheDaysBest) {
    record_best_daily();
    ASSERT_NE(game, nullptr);
    // Today's run keeps to the centre, the ghost goes its own way.
    game->start_daily();
    for (int i = 0; i < 70; ++i)
        runtime->run_iteration();
    ASSERT_NE(game->replays().ghost(), nullptr);
    UiWindow::save(frames(1), shot("daily_ghost"));
    // No input is given during these frames, so the run must still be going by itself when the
    // picture is taken.
    EXPECT_EQ(game->state, GameManager::State::PLAYING);
}

INSTANTIATE_TEST_SUITE_P(Windows, DailyAndBoard,
                         ::testing::Values(WindowShape{"Landscape1280x720", {1280, 720}},
                                           WindowShape{"Portrait1080x1920", {1080, 1920}}),
                         CaseName());
