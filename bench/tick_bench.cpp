// One full simulation tick of the running game, headless: the ball rolling at
// difficulty 1, steered to the centre line and smashing what it meets, as the soak
// run does (a run that ends anyway restarts outside the count). Reports the time per
// tick and the heap allocations per tick after a warm-up (C++ and Bullet allocations
// both counted, on the main thread). The run is recorded, as every run of the player's.
// Every generator is seeded, so each run of the benchmark meets the same track and its
// counts (callgrind's included) repeat.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "AllocationCounter.h"
#include "TempDataHome.h"
#include "app/Runtime.h"
#include "game/GameManager.h"
#include "game/Player.h"

namespace {

class RunningGame {
public:
    static constexpr std::uint64_t SEED = 5;

    RunningGame() {
        _game._score = GameManager::ENDLESS_RAMP_SCORE;  // difficulty 1 from the start
    }

    // One headless loop iteration, with the ball held on the centre line.
    void tick() {
        // On the centre line and unhurt by what it meets: it smashes obstacles instead.
        _game.player.target_offset = 0.0;
        _game.player._invuln_time = 1.0;
        _runtime.run_iteration();
    }
    bool running() const { return _game.state == GameManager::State::PLAYING; }
    void restart() {
        _game.start_endless();
        _game._score = GameManager::ENDLESS_RAMP_SCORE;
    }

private:
    TempDataHome _data_home;
    Runtime _runtime{RuntimeOptions{.seed = SEED}};
    GameManager& _game = _runtime.root().add_child(std::make_unique<GameManager>());
};

void BM_GameTick(benchmark::State& state) {
    // Bullet's blocks come from its pool, which takes them from operator new: counted.
    RunningGame game;
    for (int i = 0; i < 1200; ++i)
        game.tick();  // warm-up: every pool and list at its size
    long ticks = 0, restarts = 0, restart_allocations = 0;
    const long before = thread_allocations();
    for (auto _ : state) {
        game.tick();
        ++ticks;
        if (!game.running()) {
            state.PauseTiming();
            const long before_restart = thread_allocations();
            game.restart();
            restart_allocations += thread_allocations() - before_restart;
            ++restarts;
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_tick"] = benchmark::Counter(
        static_cast<double>(thread_allocations() - before - restart_allocations) /
        static_cast<double>(ticks));
    state.counters["restarts"] = static_cast<double>(restarts);
}
BENCHMARK(BM_GameTick)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
