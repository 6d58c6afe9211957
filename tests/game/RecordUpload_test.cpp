/*
 * Checks what the game sends to the backend when a run ends: a score upload for a new record,
 * followed by the run's replay once the score is saved. OnlineScene joins a loopback backend to a
 * full scene; a test ends a run through it, or has a pilot play one, then pumps the scene until
 * the request arrives and inspects what the backend received. The best score lives in shared
 * global state, so it decides whether a run counts as a record.
 */
#include <gtest/gtest.h>

#include "engine/platform/Base64.h"
#include "game/GameManager.h"
#include "services/Global.h"
#include "services/Services.h"
#include "support/FileUtil.h"
#include "support/HeadlessScene.h"
#include "support/PlayedRun.h"
#include "support/Pump.h"
#include "support/TestBackend.h"

namespace {
using Json = nlohmann::ordered_json;

// The main scene with services that talk to a loopback backend.
struct OnlineScene {
    explicit OnlineScene(RunModes modes)
        : scene(RuntimeOptions{.api_base = backend.base_url(), .api_ca_file = backend.ca_file()}),
          game(scene.root().add_child(std::make_unique<GameManager>(GameManager::Options{modes}))) {
        // The default answer, a saved score; a test that wants a refusal registers the same route
        // again before playing.
        backend.on("PUT", "/player/data", TestBackend::Reply::record({{"success", true}}));
    }

    // Ends the run with `score` over a best of 10, then gives an upload up to `wait`
    // to arrive.
    void die_with(double score, std::chrono::seconds wait) {
        // The best has to be set before the death is handled, since that is where the score is
        // compared with it.
        global().high_score = 10;
        game._score = score;
        game._on_player_died();
        pump_until(
            scene.tree, [&] { return !backend.requests_to("/player/data").empty(); }, wait);
    }

    // Declared before the scene, whose options read its address and certificate file; members are
    // destroyed in reverse, so the backend also outlives the services that talk to it.
    TestBackend backend;
    HeadlessScene scene;
    GameManager& game;
};
}  // namespace

// The score is kept as a fraction but sent as a whole number, cut down and not rounded: 42.8 goes
// out as 42.
TEST(RecordUpload, ANewRecordIsSentWithLevelOne) {
    OnlineScene scene({});
    scene.die_with(42.8, std::chrono::seconds(30));
    const auto uploads = scene.backend.requests_to("/player/data");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "PUT");
    EXPECT_EQ(uploads[0].body, R"({"game":"zarvel","score":42,"level":1})");
    // rfind with position 0 matches at the very start or not at all, so this checks the scheme and
    // leaves the token open.
    EXPECT_EQ(uploads[0].header("authorization").rfind("Bearer", 0), 0u);
}

TEST(RecordUpload, NothingIsSentWithoutARecordOrInTheScriptedModes) {
    struct Case {
        const char* name;
        RunModes modes;
        double score;
    };
    // 10.5 counts as 10, which does not beat the best of 10. In the scripted modes 42 would be a
    // record, so the mode alone must hold the upload back.
    for (const Case& c : {Case{"no record", {}, 10.5}, Case{"autotest", {RunMode::AUTOTEST}, 42.0},
                          Case{"soak", {RunMode::SOAK}, 42.0}}) {
        SCOPED_TRACE(c.name);
        OnlineScene scene(c.modes);
        // Nothing is expected to arrive, so the wait runs its full second in each case; a longer
        // one would slow the test by that much.
        scene.die_with(c.score, std::chrono::seconds(1));
        EXPECT_TRUE(scene.backend.requests_to("/player/data").empty());
    }
}

TEST(RecordUpload, TheRecordsReplayFollowsASavedScoreAndA404ChangesNothing) {
    struct Case {
        const char* name;
        bool score_saved;
    };
    for (const Case& c : {Case{"saved", true}, Case{"refused", false}}) {
        SCOPED_TRACE(c.name);
        OnlineScene scene({});
        if (!c.score_saved)
            scene.backend.on("PUT", "/player/data",
                             TestBackend::Reply::record({{"success", false}}, 500));
        // No route for the replay: the backend answers 404, as one without it would.
        SyntheticInput input{scene.scene.tree};
        ScriptedPilot pilot(scene.game, input, ScriptedPilot::Style::LANE_SCRIPT);
        // A run is really played here rather than faked with die_with, because the upload needs
        // the replay file that a run leaves behind.
        const PlayedRun run =
            PlayedRun::play(scene.scene.runtime, scene.game, &GameManager::start_endless, pilot);
        ASSERT_GT(run.score, 0);
        // Waits for the last request each case should produce: the replay follows a saved score,
        // while a refused score is the end of it.
        pump_until(
            scene.scene.tree,
            [&] {
                return !scene.backend.requests_to(c.score_saved ? "/player/replay" : "/player/data")
                            .empty();
            },
            std::chrono::seconds(30));
        scene.scene.run_ticks(30);  // time for anything that would follow

        const auto scores = scene.backend.requests_to("/player/data");
        // One request even when the backend answers 500: a refused score is not sent again within
        // these ticks.
        ASSERT_EQ(scores.size(), 1u);
        EXPECT_EQ(scores[0].body,
                  R"({"game":"zarvel","score":)" + std::to_string(run.score) + R"(,"level":1})");
        // The local best is kept in both cases, whatever the backend answered about the score or
        // the replay.
        EXPECT_EQ(global().high_score, run.score);
        const auto replays = scene.backend.requests_to("/player/replay");
        if (!c.score_saved) {
            EXPECT_TRUE(replays.empty()) << "no replay for a score the backend does not have";
            // The checks below index the first replay request, which does not exist in this case.
            continue;
        }
        ASSERT_EQ(replays.size(), 1u);
        EXPECT_EQ(replays[0].method, "POST");
        EXPECT_EQ(replays[0].header("authorization").rfind("Bearer", 0), 0u);
        const Json body = Json::parse(replays[0].body);
        EXPECT_EQ(body["game"], "zarvel");
        EXPECT_EQ(body["score"], run.score);
        EXPECT_EQ(Base64::decode(body["replay"].get<std::string>()), read_text_file(run.replay))
            << "the file the run left, byte for byte";
    }
}
