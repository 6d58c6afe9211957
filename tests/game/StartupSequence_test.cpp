/*
 * Runs the start of the normal game, from the loading screen to the menu, against a scripted
 * loopback backend or an address where nothing listens. A test builds a Startup, scripts the
 * backend and sets the global state, then calls start and run_to_menu. On the way run_frame
 * records the statuses shown and the longest frame of the online part. The tests check which
 * record wins, how the player's name is replaced, and that a missing or bad backend neither holds
 * up the menu nor stalls a frame.
 */
#include "game/StartupSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/ConfigFile.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/Label.h"
#include "game/GameManager.h"
#include "game/TrackGenerator.h"
#include "game/ui/LoadingScreen.h"
#include "game/ui/MainMenu.h"
#include "services/Global.h"
#include "services/ServerManager.h"
#include "services/Services.h"
#include "support/CaseName.h"
#include "support/FrameTime.h"
#include "support/HeadlessScene.h"
#include "support/TestBackend.h"

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Serves as the answer to both a guest registration and a refresh. The token is built into each
// credential, so a later request shows which sign-in it relies on: "1" leads to "Bearer acc-1".
Json sign_in(const char* token) {
    return Json{{"success", true},
                {"data",
                 {{"access_token", std::string("acc-") + token},
                  {"refresh_token", std::string("ref-") + token},
                  {"guest_token", std::string("guest-") + token},
                  {"user", {{"id", 7}, {"username", "Rider"}, {"is_guest", true}}}}}};
}

// The normal game's start (loading screen, sign-in, record sync, menu) in a headless
// scene whose backend is a loopback server, or `base_url` when one is given.
struct Startup {
    // with_backend reads `backend` while `scene` is being initialised. This works because members
    // are built in the order of their declaration, so `backend` must stay declared above `scene`.
    explicit Startup(RuntimeOptions options = {}, const std::string& base_url = {})
        : scene(with_backend(std::move(options), base_url)) {}

    RuntimeOptions with_backend(RuntimeOptions options, const std::string& base_url) {
        options.api_base = base_url.empty() ? backend.base_url() : base_url;
        options.api_ca_file = backend.ca_file();
        return options;
    }

    // Kept apart from the constructor so that a test can script the backend and set the globals
    // before the game exists. `game` is null until then, so the methods that run frames need this
    // call first.
    void start() {
        game = &scene.root().add_child(
            std::make_unique<GameManager>(GameManager::Options{.run_at_once = false}));
        started = Clock::now();
    }

    // Frames until the menu opens, at most a minute; each status shown is kept once,
    // in order.
    bool run_to_menu() {
        // The limit is wall-clock time, so a start that hangs ends as a failed assertion in the
        // caller instead of blocking the whole run.
        const auto give_up = Clock::now() + std::chrono::seconds(60);
        while (!game->startup()->finished()) {
            if (Clock::now() > give_up) return false;
            run_frame();
        }
        return true;
    }
    void run_frame() {
        const FrameTime frame = FrameTime::of([this] { scene.run_frame(); });
        frames += 1;
        // Once the loading screen is gone this is null, and the last status recorded stays the
        // current one.
        if (LoadingScreen* loading = game->startup()->loading()) {
            // A missing label, or a node of another type, gives null and is recorded as an empty
            // status, which then shows up in the comparison of the list.
            const auto* status = dynamic_cast<const Label*>(loading->find_unique("Status"));
            const std::string text = status ? status->text() : "";
            if (statuses.empty() || statuses.back() != text) statuses.push_back(text);
        }
        // The backend's part: from the frame that starts the sign-in to the one that
        // reports the end of the sync.
        const std::string now = statuses.empty() ? std::string() : statuses.back();
        const bool online =
            now == StartupSequence::STATUS_CONNECTING || now == StartupSequence::STATUS_SYNCING;
        // in_backend_part still holds the value of the previous frame here, so it must be updated
        // after this test. When the status goes from syncing to ready, that one frame is still
        // measured; the next ready frame is not.
        if (online || (in_backend_part && now == StartupSequence::STATUS_READY)) {
            longest_backend_frame_ms = std::max(longest_backend_frame_ms, frame.judged_ms());
        }
        in_backend_part = online;
        // Time for the network between frames, outside the frame that is measured.
        if (pace_frames) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Measures wall-clock time, unlike `frames`, which counts simulated sixtieths of a second. The
    // two can differ widely, since headless frames do not wait for real time.
    double seconds_to_menu() const {
        return std::chrono::duration<double>(Clock::now() - started).count();
    }

    // Reads the save file afresh, so a test sees what reached the disk and not what Global holds
    // in memory.
    static ConfigFile saved() {
        ConfigFile file;
        file.load(Global::default_save_path());
        return file;
    }

    TestBackend backend;
    HeadlessScene scene;
    GameManager* game = nullptr;
    Clock::time_point started;
    int frames = 0;
    std::vector<std::string> statuses;
    bool in_backend_part = false;
    double longest_backend_frame_ms = 0.0;
    bool pace_frames = false;
};

// One pair of records and its outcome. `score_sent` tells whether the upload carries a score at
// all, which it does only when the local record is the larger.
struct SyncCase : NamedCase<SyncCase> {
    int server_record;
    int local_record;
    int record_after;
    bool score_sent;
};

class RecordSync : public ::testing::TestWithParam<SyncCase> {};

}  // namespace

TEST_P(RecordSync, TheLargerRecordWinsOnBothSides) {
    const SyncCase& c = GetParam();
    Startup startup;
    startup.backend.on("POST", "/auth/guest", TestBackend::Reply::record(sign_in("1")));
    startup.backend.on("GET", "/player/data",
                       TestBackend::Reply::record(
                           {{"success", true}, {"data", {{"high_score", c.server_record}}}}));
    startup.backend.on("PUT", "/player/data", TestBackend::Reply::record({{"success", true}}));
    global().high_score = c.local_record;
    global().coins = 33;
    global().active_skin = "gold";
    // The local record is in memory and on disk before the start, so the sync meets a player who
    // already has progress.
    global().save_game();
    startup.start();
    ASSERT_TRUE(startup.run_to_menu());

    EXPECT_EQ(global().high_score, c.record_after);
    EXPECT_EQ(Startup::saved().get_int("progress", "high_score", -1), c.record_after);
    const auto uploads = startup.backend.requests_to("/player/data");
    // The order matters: the server's record has to be fetched before it can be decided whether
    // the upload includes a score.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].method, "GET");
    EXPECT_EQ(uploads[0].header("authorization"), "Bearer acc-1");
    EXPECT_EQ(uploads[1].method, "PUT");
    Json expected{{"game", "zarvel"}};
    // ordered_json keeps its keys as inserted, so the optional score is added between the game and
    // the level.
    if (c.score_sent) expected["score"] = c.local_record;
    expected["level"] = 1;
    expected["extra"] = {{"skin", "gold"}, {"coins", 33}};
    EXPECT_EQ(uploads[1].json(), expected);
    // The full list fixes the order of the stages; run_frame drops only repeats in a row, so a
    // status that came back later would appear twice.
    EXPECT_EQ(startup.statuses,
              (std::vector<std::string>{std::string(StartupSequence::STATUS_BUILDING),
                                        std::string(StartupSequence::STATUS_LOADING),
                                        std::string(StartupSequence::STATUS_GRAPHICS),
                                        std::string(StartupSequence::STATUS_CONNECTING),
                                        std::string(StartupSequence::STATUS_SYNCING),
                                        std::string(StartupSequence::STATUS_READY)}));
}

// With 500 on the server and 300 here, 500 is taken over and no score is sent; the other way round
// 500 is kept and uploaded. Equal records also send no score, yet the upload still carries the
// level, skin and coins.
INSTANTIATE_TEST_SUITE_P(Records, RecordSync,
                         ::testing::Values(SyncCase{"ServerAhead", 500, 300, 500, false},
                                           SyncCase{"LocalAhead", 300, 500, 500, true},
                                           SyncCase{"Equal", 300, 300, 300, false}),
                         CaseName());

TEST(StartupSequence, AStoredNameThatIsTestOrEmptyIsReplacedBeforeTheSignIn) {
    for (const char* stored : {"test", ""}) {
        SCOPED_TRACE(stored);
        // A fresh backend and scene for each name, so the count of registrations below starts from
        // zero.
        Startup startup;
        startup.backend.on("POST", "/auth/guest", TestBackend::Reply::record(sign_in("1")));
        global().player_username = stored;
        startup.start();
        ASSERT_TRUE(startup.run_to_menu());

        const std::string name = global().player_username;
        EXPECT_NE(name, stored);
        // Searching backwards from position 0 can only match the first character, so this says
        // that the name begins with "u".
        EXPECT_EQ(name.rfind('u', 0), 0u);
        EXPECT_GE(name.size(), 16u);
        EXPECT_EQ(Startup::saved().get_text("progress", "player_username"), name);
        const auto registrations = startup.backend.requests_to("/auth/guest");
        ASSERT_EQ(registrations.size(), 1u);
        // The server got the same name that was saved, so the replacement came before the
        // registration and not after it.
        EXPECT_EQ(registrations[0].json()["username"], name);
    }
}

TEST(StartupSequence, WithoutANetworkTheMenuOpensAfterTheBarWithTheLastStatus) {
    // Nothing listens on port 1 of loopback.
    Startup startup({}, "https://127.0.0.1:1/api");
    startup.start();
    // This pointer is good only while the loading screen lives; after the menu opens the test asks
    // startup() again and expects null.
    LoadingScreen* loading = startup.game->startup()->loading();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->parent(), startup.game->_ui_layer);
    EXPECT_EQ(startup.game->_ui_layer->child(startup.game->_ui_layer->child_count() - 1), loading)
        << "the loading screen lies over every other screen";
    ASSERT_TRUE(startup.run_to_menu());

    EXPECT_EQ(startup.statuses.back(), StartupSequence::STATUS_READY);
    EXPECT_EQ(std::count(startup.statuses.begin(), startup.statuses.end(),
                         std::string(StartupSequence::STATUS_SYNCING)),
              0)
        << "no sync without a sign-in";
    // The menu must open without a login: the game is playable offline, and a failed sign-in only
    // skips the sync.
    EXPECT_FALSE(server_manager().is_logged_in());
    // Simulated time: the bar's two seconds and the 0.2 s after it.
    EXPECT_GE(startup.frames / 60.0, 2.1);
    EXPECT_EQ(startup.game->startup()->loading(), nullptr);
    EXPECT_EQ(startup.game->state, GameManager::State::MENU);
    EXPECT_TRUE(startup.game->main_menu->visible());
    EXPECT_TRUE(startup.game->track_generator.segments().size() > 0) << "the world is built";
    EXPECT_EQ(startup.game->find_child("WarmUp"), nullptr) << "the warm-up is freed";
}

namespace {

// One way for the backend to fail. An empty `script` selects the address where nothing listens;
// otherwise it is called to set the replies before the start.
struct BadBackendCase : NamedCase<BadBackendCase> {
    // Set up the backend's answers; false: nothing listens.
    std::function<void(TestBackend&)> script;
};

class BadBackend : public ::testing::TestWithParam<BadBackendCase> {};

// Longer than the loading bar's two seconds, so the bound on the backend shows.
constexpr double TIMEOUT = 2.5;

}  // namespace

TEST_P(BadBackend, NeverKeepsTheMenuLongerThanTheTimeOutNorStallsAFrame) {
    // A stall of the main thread shows in every start; a busy machine's hiccup rarely
    // in three, so the best of three starts is the one that counts.
    double best_longest_frame = 1e9;
    // Stops at the first start whose longest frame stays under 5 ms, so a good run costs one start
    // and only a slow one is repeated.
    for (int attempt = 0; attempt < 3 && best_longest_frame >= 5.0; ++attempt) {
        const bool down = !GetParam().script;
        // The requests and their time-out run on the wall clock, the frames on their
        // own: the bar fills in 120 of them.
        Startup startup({.api_timeout_seconds = TIMEOUT}, down ? "https://127.0.0.1:1/api" : "");
        // Without the pause the headless frames could race ahead of the network thread; a
        // millisecond between them gives it time without adding to the measured frame.
        startup.pace_frames = true;
        if (GetParam().script) GetParam().script(startup.backend);
        // Signed in before: a refresh, then the sync's two requests, all bad.
        server_manager().access_token = "acc-old";
        server_manager().refresh_token = "ref-old";
        startup.start();
        ASSERT_TRUE(startup.run_to_menu());
        // The bound is one time-out for the whole online part, not one per request, plus the
        // linger and a second of slack for a busy machine.
        EXPECT_LE(startup.seconds_to_menu(), TIMEOUT + StartupSequence::LINGER_SECONDS + 1.0);
        EXPECT_TRUE(startup.game->main_menu->visible());
        best_longest_frame = std::min(best_longest_frame, startup.longest_backend_frame_ms);
    }
    std::printf("[ frames ] %s: longest frame of the backend's part %.2f ms (best of the starts)\n",
                GetParam().name, best_longest_frame);
    // Fails only if none of the three starts stayed below the limit.
    EXPECT_LT(best_longest_frame, 5.0) << "milliseconds";
}

INSTANTIATE_TEST_SUITE_P(
    Backends, BadBackend,
    ::testing::Values(
        BadBackendCase{"Down", nullptr},
        BadBackendCase{"SlowWithinItsTimeOut",
                       [](TestBackend& backend) {
                           // Each answer takes 2 s and so keeps within the time-out of 2.5 s, but
                           // the refresh and the two sync requests in a row would need 6 s. This
                           // case therefore fails if the time-out is applied to each request
                           // alone.
                           const auto slow = [](Json record) {
                               return TestBackend::Reply::delayed(
                                   2.0, TestBackend::Reply::record(record));
                           };
                           backend.on("POST", "/auth/refresh", slow(sign_in("2")));
                           backend.on("GET", "/player/data",
                                      slow({{"success", true}, {"data", {{"high_score", 9}}}}));
                           backend.on("PUT", "/player/data", slow({{"success", true}}));
                       }},
        BadBackendCase{"AnswersGarbage",
                       [](TestBackend& backend) {
                           // Covers each pairing of method and path, so whichever request is made
                           // gets an HTML error page in place of JSON.
                           for (const char* method : {"POST", "GET", "PUT"}) {
                               for (const char* path : {"/auth/refresh", "/player/data"})
                                   backend.on(method, path, TestBackend::Reply::html_500());
                           }
                       }},
        BadBackendCase{"HoldsTheConnection",
                       [](TestBackend& backend) {
                           // The connection is made but no reply follows, so there is no error to
                           // react to and the wait has to be ended by the time-out.
                           backend.on("POST", "/auth/refresh", TestBackend::Reply::no_answer());
                       }},
        BadBackendCase{"CutsTheAnswerShort",
                       [](TestBackend& backend) {
                           // All three routes break off in the middle of an answer, so whichever
                           // of them is asked, the start has to cope with an incomplete body.
                           backend.on("POST", "/auth/refresh", TestBackend::Reply::cut_short());
                           backend.on("GET", "/player/data", TestBackend::Reply::cut_short());
                           backend.on("PUT", "/player/data", TestBackend::Reply::cut_short());
                       }}),
    CaseName());
