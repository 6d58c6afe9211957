#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"
#include "game/GameManager.h"
#include "game/MainScene.h"
#include "services/Global.h"
#include "services/Services.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/TestBackend.h"

namespace {
using Json = nlohmann::ordered_json;

// The main scene with services that talk to a loopback backend.
struct OnlineScene {
    explicit OnlineScene(std::vector<std::string> args)
        : data_home("XDG_DATA_HOME", data.path().string()) {
        backend.on("PUT", "/player/data", TestBackend::Reply::record({{"success", true}}));
        physics.attach(tree);
        services = std::make_unique<Services>(
            ServiceContext{tree, true, {}, backend.base_url(), backend.ca_file()});
        game = &tree.root().add_child(make_main_scene(std::move(args), true));
    }
    ~OnlineScene() {
        tree.root().remove_child(*game);
        tree.flush_deleted();
        services.reset();
        physics.detach(tree);
    }

    // Ends the run with `score` over a best of 10, then gives an upload up to `wait`
    // to arrive.
    void die_with(double score, std::chrono::seconds wait) {
        global().high_score = 10;
        game->_score = score;
        game->_on_player_died();
        pump_until(
            tree, [&] { return !backend.requests_to("/player/data").empty(); }, wait);
    }

    TestBackend backend;
    TempDir data;
    ScopedEnv data_home;
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    PhysicsWorld physics;
    std::unique_ptr<Services> services;
    GameManager* game = nullptr;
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
        std::vector<std::string> args;
        double score;
    };
    for (const Case& c : {Case{{}, 10.5}, Case{{"--autotest"}, 42.0}, Case{{"--soak"}, 42.0}}) {
        SCOPED_TRACE(c.args.empty() ? "no record" : c.args[0]);
        OnlineScene scene(c.args);
        scene.die_with(c.score, std::chrono::seconds(1));
        EXPECT_TRUE(scene.backend.requests_to("/player/data").empty());
    }
}
