// Frame time of the game as it runs in a 1280 × 720 window, desktop and phone
// profiles, beside a bare scene with the same look (lights, shadow, star sky, fog,
// glow, grading, multisampling) and a handful of lit boxes. Each case reports the
// median of FRAMES frames (tick, render, swap, glFinish) and the median time of each
// render pass, taken in frames of its own between them. Needs a display:
//     LP_NUM_THREADS=15 xvfb-run -a -s "-screen 0 1280x1920x24" build/bench/frame_bench
// `--frames=N` sets the frames measured (300 by default); `--shot=PREFIX` saves each
// case's last frame as PREFIX<case>.png.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "TempDataHome.h"
#include "app/Runtime.h"
#include "engine/render/Camera3D.h"
#include "engine/render/Environment.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Light3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "engine/render/WorldEnvironment.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/WorldLook.h"

namespace {

int frames_measured = 300;
// When set, each case's last frame is saved as SHOT_PREFIX<case>.png, to compare the
// picture of two builds (the frames are ticked on simulated time, so they repeat).
std::string shot_prefix;
constexpr int WARM_UP_FRAMES = 60;
// One frame in TIMED_EVERY, among the measured ones so that the passes describe the
// same stretch of the run, is timed pass by pass (which stalls the pipeline after each
// pass) and left out of the frame median.
constexpr int TIMED_EVERY = 4;
constexpr glm::ivec2 VIEW{1280, 720};

// The median frame of each case, for the ratios at the end.
std::map<std::string, double> medians_ms;

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

std::unique_ptr<Runtime> open_runtime(bool services, std::string& error) {
    RuntimeOptions options{.window = true, .seed = 7, .services = services};
    options.window_options.size = VIEW;
    options.window_options.resizable = false;
    options.window_options.vsync = false;
    return Runtime::create(options, error);
}

// Runs the frames and reports their median; `each_frame` runs before each one.
template <typename EachFrame>
void measure(benchmark::State& state, Runtime& runtime, const std::string& name,
             EachFrame each_frame) {
    auto* renderer = dynamic_cast<GLRenderer*>(&runtime.renderer());
    if (!renderer || !renderer->ready()) {
        state.SkipWithError("no GL renderer");
        return;
    }
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        each_frame();
        runtime.run_iteration();
    }
    glFinish();
    std::vector<double> frames, shadow, scene, glow, composite, overlay, timed_frames, outside;
    frames.reserve(static_cast<std::size_t>(frames_measured));
    for (auto _ : state) {
        for (int i = 0; static_cast<int>(frames.size()) < frames_measured; ++i) {
            const bool timed = i % TIMED_EVERY == 1;
            renderer->set_pass_timing(timed);
            each_frame();
            const auto start = std::chrono::steady_clock::now();
            runtime.run_iteration();
            glFinish();  // the rasteriser's work, not just its queueing
            const double frame_ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            if (!timed) {
                frames.push_back(frame_ms);
                continue;
            }
            const GLRenderer::PassTimes& passes = renderer->last_frame_stats().passes;
            shadow.push_back(passes.shadow);
            scene.push_back(passes.scene);
            glow.push_back(passes.glow);
            composite.push_back(passes.composite);
            overlay.push_back(passes.overlay);
            timed_frames.push_back(frame_ms);
            // The tick, the swap and whatever else the frame does beside its passes.
            outside.push_back(frame_ms - passes.shadow - passes.scene - passes.glow -
                              passes.composite - passes.overlay);
        }
        state.SetIterationTime(median(frames) / 1000.0);
    }
    renderer->set_pass_timing(false);
    const double frame_ms = median(frames);
    medians_ms[name] = frame_ms;
    state.counters["median_ms"] = frame_ms;
    state.counters["fps"] = 1000.0 / frame_ms;
    if (!shot_prefix.empty()) {
        std::string file = name;
        std::replace(file.begin(), file.end(), '/', '_');
        if (const auto image = renderer->capture()) image->save_png(shot_prefix + file + ".png");
    }
    state.counters["shadow_ms"] = median(shadow);
    state.counters["scene_ms"] = median(scene);
    state.counters["glow_ms"] = median(glow);
    state.counters["tonemap_ms"] = median(composite);
    state.counters["ui_ms"] = median(overlay);
    // The pass-timed frames whole: stalled after each pass, they take about as long.
    state.counters["timed_frame_ms"] = median(timed_frames);
    state.counters["outside_passes_ms"] = median(outside);
    const GLRenderer::FrameStats& stats = renderer->last_frame_stats();
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["shadow_draws"] = stats.shadow_draw_calls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["program_variants"] = static_cast<double>(renderer->program_variant_count());
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(runtime.window()->adapter_name() +
                   " LP_NUM_THREADS=" + (threads ? threads : "unset"));
}

std::string case_name(const char* scene, RenderProfile profile) {
    return std::string(scene) + (profile == RenderProfile::PHONE ? "/phone" : "/desktop");
}

RenderProfile profile_of(const benchmark::State& state) {
    return state.range(0) == 0 ? RenderProfile::DESKTOP : RenderProfile::PHONE;
}

// A run in progress, kept alive on the centre line as the soak mode keeps it: the
// track, its objects and decoration, the ball and its effects, the HUD.
void BM_RunningGame(benchmark::State& state) {
    const TempDataHome data_home;
    std::string error;
    auto runtime = open_runtime(true, error);
    if (!runtime) {
        state.SkipWithError(error.c_str());
        return;
    }
    const RenderProfile profile = profile_of(state);
    GameManager& game = runtime->root().add_child(
        std::make_unique<GameManager>(GameManager::Options{.headless = false,
                                                           .view = &runtime->renderer(),
                                                           .profile = profile,
                                                           .window = runtime->window()}));
    measure(state, *runtime, case_name("running", profile), [&game] {
        game.player.target_offset = 0.0;
        game.player.fantom_time_left = std::max(game.player.fantom_time_left, 1.0);
    });
}
BENCHMARK(BM_RunningGame)
    ->ArgName("phone")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What a variant of the bare desktop scene goes without, as bits of its argument, to
// see what each part of the look costs.
constexpr int WITHOUT_MSAA = 1;
constexpr int WITHOUT_SHADOW = 2;
constexpr int WITHOUT_SKY = 4;
constexpr int WITHOUT_GLOW = 8;

// The same look with six lit boxes on a floor, seen from where the chase camera sits.
void BM_BareScene(benchmark::State& state) {
    std::string error;
    auto runtime = open_runtime(false, error);
    if (!runtime) {
        state.SkipWithError(error.c_str());
        return;
    }
    const RenderProfile profile = profile_of(state);
    const int without = state.range(1);
    Node& root = runtime->root();
    WorldLook::tune(profile, runtime->tree(), &runtime->renderer());
    WorldLook::build(profile, root);
    if (without & WITHOUT_MSAA) runtime->renderer().set_msaa_samples(1);
    if (without & WITHOUT_SHADOW) {
        root.get_node_as<DirectionalLight3D>("StarLight")->shadow_enabled = false;
    }
    Environment& environment = *root.get_node_as<WorldEnvironment>("WorldEnvironment")->environment;
    if (without & WITHOUT_SKY) environment.sky = nullptr;
    if (without & WITHOUT_GLOW) environment.glow_enabled = false;
    auto& camera = root.create_child<Camera3D>();
    camera.set_position({0.0f, 3.2f, 6.5f});
    camera.look_at({0.0f, 0.5f, -8.0f});
    auto material = std::make_shared<Material>();
    material->albedo_color = {0.3f, 0.6f, 0.9f, 1.0f};
    material->roughness = 0.6f;
    auto& floor = root.create_child<MeshInstance3D>();
    floor.mesh = primitives::box({.size = {7.2f, 1.0f, 60.0f}}, material);
    floor.set_position({0.0f, -0.5f, -25.0f});
    const auto box = primitives::box({.size = {1.5f, 1.5f, 1.5f}}, material);
    for (int i = 0; i < 6; ++i) {
        auto& instance = root.create_child<MeshInstance3D>();
        instance.mesh = box;
        instance.set_position({(i % 3 - 1) * 2.2f, 0.75f, -6.0f - (i / 3) * 10.0f});
    }
    const std::string name = case_name("bare", profile) + (without ? "/without" : "");
    measure(state, *runtime, name, [] {});
}
BENCHMARK(BM_BareScene)
    ->ArgNames({"phone", "without"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, WITHOUT_MSAA})
    ->Args({0, WITHOUT_SHADOW})
    ->Args({0, WITHOUT_SKY})
    ->Args({0, WITHOUT_GLOW})
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The running game against the bare scene of its profile, from the medians above.
void BM_RunningOverBare(benchmark::State& state) {
    const RenderProfile profile = profile_of(state);
    const auto running = medians_ms.find(case_name("running", profile));
    const auto bare = medians_ms.find(case_name("bare", profile));
    if (running == medians_ms.end() || bare == medians_ms.end()) {
        state.SkipWithError("needs both the running and the bare case of the profile");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(running->second / 1000.0);
    state.counters["ratio"] = running->second / bare->second;
}
BENCHMARK(BM_RunningOverBare)
    ->ArgName("phone")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0) {
            frames_measured = std::max(1, std::atoi(argv[i] + 9));
            continue;
        }
        if (std::strncmp(argv[i], "--shot=", 7) == 0) {
            shot_prefix = argv[i] + 7;
            continue;
        }
        arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
