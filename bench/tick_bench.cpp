// One full simulation tick of the running game, headless: the ball rolling at
// difficulty 1, steered to the centre line and smashing what it meets, as the soak
// run does (a run that ends anyway restarts outside the count). Reports the time per
// tick and the heap allocations per tick after a warm-up (C++ and Bullet allocations
// both counted, on the main thread).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "AllocationCounter.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/GameManager.h"
#include "game/MainScene.h"
#include "game/Player.h"
#include "services/Services.h"

namespace {

class RunningGame {
public:
    RunningGame() {
        char pattern[] = "/tmp/zarvel-bench-XXXXXX";
        _data_home = mkdtemp(pattern) ? pattern : "/tmp";
        setenv("XDG_DATA_HOME", _data_home.c_str(), 1);
        _physics.attach(_tree);
        _services = std::make_unique<Services>(ServiceContext{_tree, true});
        _game = &_tree.root().add_child(make_main_scene({}, true));
        _game->_score = GameManager::ENDLESS_RAMP_SCORE;  // difficulty 1 from the start
    }
    ~RunningGame() {
        Node& root = _tree.root();
        while (root.child_count() > 0)
            root.remove_child(*root.child(root.child_count() - 1));
        _services.reset();
        _physics.detach(_tree);
        std::error_code ignored;
        std::filesystem::remove_all(_data_home, ignored);
    }

    // One headless loop iteration, with the ball held on the centre line.
    void tick() {
        // On the centre line and unhurt by what it meets: it smashes obstacles instead.
        _game->player->target_offset = 0.0;
        _game->player->_invuln_time = 1.0;
        _clock.advance(SceneTree::TICK_SECONDS);
        _tree.tick();
        _tree.process_frame(SceneTree::TICK_SECONDS);
        _tree.notify_frame_drawn();
        _tree.flush_deleted();
    }
    bool running() const { return _game->state == GameManager::State::PLAYING; }
    void restart() {
        _game->start_endless();
        _game->_score = GameManager::ENDLESS_RAMP_SCORE;
    }

private:
    std::string _data_home;
    Clock _clock{Clock::Mode::SIMULATED};
    SceneTree _tree{_clock};
    PhysicsWorld _physics;
    std::unique_ptr<Services> _services;
    GameManager* _game = nullptr;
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
