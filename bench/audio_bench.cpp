// Start-up rendering of the sounds, and the cost of playing one effect.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneTree.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/MusicRenderer.h"

namespace {

void BM_RenderTwelveEffects(benchmark::State& state) {
    Random noise(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioManager::_build_effects(noise));
}
BENCHMARK(BM_RenderTwelveEffects)->Unit(benchmark::kMillisecond);

void BM_RenderMusicLoop(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MusicRenderer::_build_music());
}
BENCHMARK(BM_RenderMusicLoop)->Unit(benchmark::kMillisecond);

// A headless service, its music thread joined before timing starts.
struct Service {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Global global{std::filesystem::temp_directory_path() / "zarvel-audio-bench-unused.cfg"};
    AudioManager audio{tree, global, true};

    Service() {
        while (audio.music_pending()) {
            tree.process_frame(SceneTree::TICK_SECONDS);
            std::this_thread::yield();
        }
    }
};

void play_effects(benchmark::State& state, AudioManager& audio) {
    const char* names[] = {"coin", "hit", "land", "click"};
    std::size_t i = 0;
    const long before = thread_allocations();
    for (auto _ : state)
        audio.play_sfx(names[i++ % 4]);
    const long allocated = thread_allocations() - before;
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("play_sfx allocated");
}

void BM_PlaySfx(benchmark::State& state) {
    Service service;
    play_effects(state, service.audio);
}
BENCHMARK(BM_PlaySfx);

// The same while another thread mixes large buffers back to back, as a device callback
// would: the lock covers only the state swaps, so a play waits microseconds at most,
// never for a whole buffer (about a millisecond each here).
void BM_PlaySfxWhileADeviceMixes(benchmark::State& state) {
    Service service;
    std::atomic<bool> running{true};
    std::atomic<std::size_t> buffers{0};
    std::vector<float> buffer(static_cast<std::size_t>(state.range(0)));
    std::thread device([&] {
        while (running.load(std::memory_order_relaxed)) {
            service.audio.mixer().mix(buffer);
            buffers.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (buffers.load() == 0)
        std::this_thread::yield();
    play_effects(state, service.audio);
    running = false;
    device.join();
    state.counters["buffers_mixed"] = static_cast<double>(buffers.load());
}
BENCHMARK(BM_PlaySfxWhileADeviceMixes)->Arg(1024)->Arg(32768);

void BM_MixOneBufferOfSevenVoices(benchmark::State& state) {
    Service service;
    std::vector<float> buffer(1024);
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* name : {"win", "blind", "hit", "quake", "boost_pad", "invert"}) {
            service.audio.play_sfx(name);
        }
        service.audio.mixer().mix(buffer);  // takes the new streams in
        state.ResumeTiming();
        service.audio.mixer().mix(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_MixOneBufferOfSevenVoices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
