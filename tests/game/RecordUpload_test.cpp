#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "services/Global.h"
#include "services/Services.h"
#include "support/HeadlessScene.h"
#include "support/Pump.h"
#include "support/TestBackend.h"

namespace {
using Json = nlohmann::ordered_json;

// The main scene with services that talk to a loopback backend.
struct OnlineScene {
    explicit OnlineScene(RunModes modes)
        : scene(RuntimeOptions{.api_base = backend.base_url(), .api_ca_file = backend.ca_file()}),
          game(scene.root().add_child(std::make_unique<GameManager>(GameManager::Options{modes}))) {
        backend.on("PUT", "/player/data", TestBackend::Reply::record({{"success", true}}));
    }

    // Ends the run with `score` over a best of 10, then gives an upload up to `wait`
    // to arrive.
    void die_with(double score, std::chrono::seconds wait) {
        global().high_score = 10;
        game._score = score;
        game._on_player_died();
        pump_until(
            scene.tree, [&] { return !backend.requests_to("/player/data").empty(); }, wait);
    }

    TestBackend backend;
    HeadlessScene scene;
    GameManager& game;
};
}  // namespace

TEST(RecordUpload, ANewRecordIsSentWithLevelOne) {
    OnlineScene scene({});
    scene.die_with(42.8, std::chrono::seconds(30));
    const auto uploads = scene.backend.requests_to("/player/data");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "PUT");
    EXPECT_EQ(uploads[0].body, R"({"game":"zarvel","score":42,"level":1})");
    EXPECT_EQ(uploads[0].header("authorization").rfind("Bearer", 0), 0u);
}

TEST(RecordUpload, NothingIsSentWithoutARecordOrInTheScriptedModes) {
    struct Case {
        const char* name;
        RunModes modes;
        double score;
    };
    for (const Case& c : {Case{"no record", {}, 10.5}, Case{"autotest", {RunMode::AUTOTEST}, 42.0},
                          Case{"soak", {RunMode::SOAK}, 42.0}}) {
        SCOPED_TRACE(c.name);
        OnlineScene scene(c.modes);
        scene.die_with(c.score, std::chrono::seconds(1));
        EXPECT_TRUE(scene.backend.requests_to("/player/data").empty());
    }
}
