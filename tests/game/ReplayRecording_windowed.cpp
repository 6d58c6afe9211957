#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "game/BuildIdentity.h"
#include "game/Ghost.h"
#include "game/GhostPath.h"
#include "game/Replay.h"
#include "support/HeadlessScene.h"
#include "support/PlayedRun.h"
#include "support/RunBinary.h"

namespace {

// The game in a real window on the real clock, the pilot's keys going through SDL's
// own queue. Simulated time runs faster than the clock, so a frame carries from none
// to four ticks and input lands anywhere between them.
struct WindowedRuns : ::testing::Test {
    TempDir data_home;
    ScopedEnv xdg_data_home{"XDG_DATA_HOME", data_home.path().string()};
    std::unique_ptr<Runtime> runtime;
    GameManager* game = nullptr;

    void open(glm::ivec2 size, GameManager::Options options) {
        RuntimeOptions runtime_options{
            .window = true, .real_time = true, .seed = HeadlessScene::SEED};
        runtime_options.window_options.size = size;
        runtime_options.window_options.vsync = false;
        std::string error;
        runtime = Runtime::create(runtime_options, error);
        ASSERT_TRUE(runtime) << error;
        options.headless = false;
        options.view = &runtime->renderer();
        game = &runtime->root().add_child(std::make_unique<GameManager>(options));
        for (int i = 0; i < 5; ++i)
            runtime->run_iteration();  // the window's own events (exposure, focus) pass
    }

    // Into SDL's own queue, as the keyboard would.
    void push_key(SDL_Scancode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = runtime->window()->id();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void press_key(SDL_Scancode key) {
        push_key(key, true);
        push_key(key, false);
        runtime->run_iteration();
    }

    ScriptedPilot pilot(ScriptedPilot::Style style) {
        return ScriptedPilot(
            *game, [this](SDL_Scancode key, bool down) { push_key(key, down); }, style);
    }

    // One run of the lane script on the seed's track, played fast.
    PlayedRun record(std::uint64_t seed) {
        runtime->tree().set_tick_scale(8.0);
        game->track_generator.rng().seed(seed);
        ScriptedPilot keys = pilot(ScriptedPilot::Style::LANE_SCRIPT);
        return PlayedRun::play(*runtime, *game, &GameManager::start_endless, keys);
    }
};

std::string verified_line(const PlayedRun& run) {
    return "verified score=" + std::to_string(run.score) + " coins=" + std::to_string(run.coins);
}

}  // namespace

TEST_F(WindowedRuns, SeedsOneToTwentyRecordedInAWindowVerifyHeadless) {
    open({180, 320}, {});
    std::vector<PlayedRun> runs;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        runs.push_back(record(seed));
        ASSERT_FALSE(runs.back().replay.empty()) << "seed " << seed;
    }
    runtime.reset();

    std::vector<std::future<BinaryRun>> checks;
    for (const PlayedRun& run : runs) {
        checks.push_back(std::async(std::launch::async, [&run] {
            return run_binary({"--headless", "--verify", run.replay.string()});
        }));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const BinaryRun check = checks[i].get();
        EXPECT_EQ(check.exit_code, 0) << "seed " << i + 1 << ": " << check.output << check.errors;
        EXPECT_EQ(check.output, verified_line(runs[i]) + "\n") << "seed " << i + 1;
    }
}

TEST_F(WindowedRuns, ADailyRunRacesTheGhostOfTheDaysBestRun) {
    // 2026-07-07, 12:00 UTC.
    open({720, 1280}, {.daily = true, .unix_clock = [] { return std::int64_t{1783425600}; }});
    // The day's first run keeps to the centre line until it meets something.
    runtime->tree().set_tick_scale(4.0);
    ScriptedPilot hands_off = pilot(ScriptedPilot::Style::HANDS_OFF);
    const PlayedRun best = PlayedRun::play(*runtime, *game, &GameManager::start_daily, hands_off);
    ASSERT_FALSE(best.replay.empty());
    ASSERT_GT(best.ticks, 200u);

    // The second steers away from it, at normal speed, and the ghost rolls on where the
    // first one went: pictures of both.
    runtime->tree().set_tick_scale(1.0);
    ScriptedPilot keys = pilot(ScriptedPilot::Style::LANE_SCRIPT);
    game->start_daily();
    ASSERT_NE(game->replays().ghost(), nullptr);
    const std::filesystem::path shots = std::filesystem::path(ZARVEL_BUILD_DIR) / "shots";
    std::filesystem::create_directories(shots);
    const std::uint64_t first = runtime->tree().ticks_run();
    int shot = 0;
    for (const std::uint64_t at : {45u, 100u, 140u}) {
        while (runtime->tree().ticks_run() - first < at) {
            keys.steer(runtime->tree().ticks_run() - first);
            runtime->run_iteration();
        }
        ASSERT_EQ(game->state, GameManager::State::PLAYING);
        const Ghost* ghost = game->replays().ghost();
        ASSERT_NE(ghost, nullptr);
        EXPECT_TRUE(ghost->visible());
        const auto image = runtime->renderer().capture();
        ASSERT_TRUE(image);
        const auto file = shots / ("replays_daily_ghost_" + std::to_string(++shot) + ".png");
        EXPECT_TRUE(image->save_png(file.string())) << file;
    }
}

TEST_F(WindowedRuns, AReplayPlaysInTheWindowWithPauseAndDoubleSpeed) {
    open({180, 320}, {});
    const PlayedRun run = record(7);
    runtime.reset();
    const Replay replay = *Replay::read_file(run.replay, BuildIdentity::simulation()).replay;

    open({360, 640}, {.playback = &replay});
    std::optional<ReplayPlayer::Verdict> verdict;
    const auto ended = game->playback_ended.connect(
        [&verdict](const ReplayPlayer::Verdict& end) { verdict = end; });
    for (int i = 0; i < 20; ++i)
        runtime->run_iteration();
    // F doubles the speed; Escape pauses the playback and resumes it.
    press_key(SDL_SCANCODE_F);
    EXPECT_EQ(runtime->tree().tick_scale(), GameManager::PLAYBACK_FAST);
    press_key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game->state, GameManager::State::PAUSED);
    const glm::vec3 paused_at = game->player.global_position();
    for (int i = 0; i < 10; ++i)
        runtime->run_iteration();
    EXPECT_EQ(game->player.global_position(), paused_at);
    press_key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game->state, GameManager::State::PLAYING);
    runtime->tree().set_tick_scale(8.0);  // on to the end, quickly
    while (!verdict && !runtime->tree().quit_requested())
        runtime->run_iteration();
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->verified);
    EXPECT_EQ(verdict->message, verified_line(run));
    runtime.reset();

    // The program itself plays it in its window, then closes with the verifier's status.
    const BinaryRun watched = run_binary({"--replay", run.replay.string()});
    EXPECT_EQ(watched.exit_code, 0) << watched.errors;
    ASSERT_FALSE(watched.lines.empty());
    EXPECT_EQ(watched.lines.back(), verified_line(run)) << watched.output;
}
