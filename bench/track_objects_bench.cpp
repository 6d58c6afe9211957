// Cost of the track objects' per-tick work: an obstacle slot activated (spawn tween
// included) and run, coin and item slots toggled, with heap allocations counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "TempDataHome.h"
#include "app/Runtime.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/NoiseTexture.h"
#include "engine/core/Random.h"
#include "game/Coin.h"
#include "game/Obstacle.h"
#include "game/PowerUp.h"

namespace {

// A headless scene with real physics and a segment's worth of slots in three lanes.
struct Slots {
    Slots() {
        AssetRoot::set_path("/nonexistent");  // built-in shapes, as without model files
        for (int i = 0; i < 30; ++i) {
            auto obstacle = std::make_unique<Obstacle>();
            obstacle->set_position({-2.2f + 2.2f * (i % 3), 0.0f, -12.0f * (i / 3)});
            obstacles.push_back(&runtime->root().add_child(std::move(obstacle)));
            coins.push_back(&runtime->root().create_child<Coin>());
            items.push_back(&runtime->root().create_child<PowerUp>());
        }
        run(2);
    }
    ~Slots() {
        runtime.reset();
        Obstacle::clear_class_caches();
        Coin::clear_class_caches();
        PowerUp::clear_class_caches();
    }
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i)
            runtime->run_iteration();
    }

    TempDataHome data_home;
    std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>();
    std::vector<Obstacle*> obstacles;
    std::vector<Coin*> coins;
    std::vector<PowerUp*> items;
    Random rng{7};
};

// One segment laid and revealed per iteration: three obstacles re-activated, three
// coins and an item toggled, then one tick of motion, tweens and physics.
void BM_SegmentSlotsCycle(benchmark::State& state) {
    Slots slots;
    std::size_t next = 0;
    // Warm up: every slot once, so pools and Bullet pairs exist.
    for (int i = 0; i < 40; ++i) {
        slots.obstacles[next]->activate(static_cast<Obstacle::Type>(i % 6), slots.rng);
        next = (next + 1) % slots.obstacles.size();
        slots.run(1);
    }
    const long before = thread_allocations();
    long cycles = 0;
    for (auto _ : state) {
        for (int lane = 0; lane < 3; ++lane) {
            Obstacle& obstacle = *slots.obstacles[next];
            next = (next + 1) % slots.obstacles.size();
            obstacle.deactivate();
            obstacle.activate(static_cast<Obstacle::Type>(slots.rng.randi_range(0, 5)), slots.rng);
            slots.coins[next]->deactivate();
            slots.coins[next]->activate();
        }
        slots.items[next]->activate(static_cast<PowerUp::Type>(next % 6));
        slots.run(1);
        ++cycles;
    }
    state.counters["allocs_per_cycle"] =
        static_cast<double>(thread_allocations() - before) / static_cast<double>(cycles);
}
BENCHMARK(BM_SegmentSlotsCycle);

// Thirty active obstacles (beams, sliders, crushers moving) for one tick.
void BM_ActiveObstaclesTick(benchmark::State& state) {
    Slots slots;
    for (std::size_t i = 0; i < slots.obstacles.size(); ++i) {
        slots.obstacles[i]->activate(static_cast<Obstacle::Type>(i % 6), slots.rng);
    }
    slots.run(30);
    const long before = thread_allocations();
    long ticks = 0;
    for (auto _ : state) {
        slots.run(1);
        ++ticks;
    }
    state.counters["allocs_per_tick"] =
        static_cast<double>(thread_allocations() - before) / static_cast<double>(ticks);
}
BENCHMARK(BM_ActiveObstaclesTick);

void BM_RockTexture(benchmark::State& state) {
    NoiseTexture rock;
    rock.kind = NoiseTexture::Kind::CELLULAR;
    rock.seed = 19;
    rock.frequency = 0.07f;
    for (auto _ : state)
        benchmark::DoNotOptimize(rock.generate());
}
BENCHMARK(BM_RockTexture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
