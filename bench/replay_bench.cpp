// Replays of a run of 200 simulated seconds, played by the autopilot through the keys
// (it searches the seeds for a track it lives through that long, then leaves the track
// at 200 s): how long the headless verifier takes to re-simulate it, and how big its
// file is. The verifier runs on the main thread; pin the program to one core
// (taskset -c 2 build/bench/replay_bench) for the one-core figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "TempDataHome.h"
#include "app/ReplayVerifier.h"
#include "app/Runtime.h"
#include "game/BuildIdentity.h"
#include "game/GameManager.h"
#include "game/Replay.h"
#include "support/PlayedRun.h"

namespace {

constexpr std::uint64_t RUN_TICKS = 200 * 60;

// The first seed's run that lasts 200 s, recorded as the game records it.
const Replay& long_run() {
    static const std::optional<Replay> replay = []() -> std::optional<Replay> {
        TempDataHome data_home;
        Runtime runtime(RuntimeOptions{.seed = 1});
        GameManager& game = runtime.root().add_child(std::make_unique<GameManager>());
        SyntheticInput input(runtime.tree());
        for (std::uint64_t seed = 1; seed <= 400; ++seed) {
            game.track_generator.rng().seed(seed);
            ScriptedPilot pilot(game, input, ScriptedPilot::Style::AUTOPILOT,
                                {.last_tick = RUN_TICKS});
            const PlayedRun run =
                PlayedRun::play(runtime, game, &GameManager::start_endless, pilot, RUN_TICKS * 2);
            if (run.ticks < RUN_TICKS) continue;
            return Replay::read_file(run.replay, BuildIdentity::simulation()).replay;
        }
        return std::nullopt;
    }();
    if (!replay) {
        std::fprintf(stderr, "no seed gave a run of 200 s\n");
        std::abort();
    }
    return *replay;
}

void BM_VerifyTwoHundredSeconds(benchmark::State& state) {
    const Replay& replay = long_run();
    bool verified = true;
    for (auto _ : state) {
        const ReplayPlayer::Verdict verdict = ReplayVerifier::verify(replay);
        verified = verified && verdict.verified;
        benchmark::DoNotOptimize(verdict);
    }
    state.counters["run_seconds"] = replay.ticks / 60.0;
    state.counters["verified"] = verified ? 1 : 0;
}
BENCHMARK(BM_VerifyTwoHundredSeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TwoHundredSecondFile(benchmark::State& state) {
    const Replay& replay = long_run();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = replay.to_bytes().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["run_seconds"] = replay.ticks / 60.0;
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["event_bytes"] = static_cast<double>(replay.events.size());
    state.counters["fingerprint_bytes"] = static_cast<double>(replay.fingerprints.size());
    state.counters["path_bytes"] = static_cast<double>(replay.ghost_path.size());
}
BENCHMARK(BM_TwoHundredSecondFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
