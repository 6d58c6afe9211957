// Frame cost of the GL renderer: 100 lit boxes under one directional light at
// 1280 × 720. Needs a display; on a machine without one:
//     xvfb-run -a -s "-screen 0 1280x1920x24" build/bench/render_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

#include "AllocationCounter.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera3D.h"
#include "engine/render/Environment.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Light3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "engine/render/Sky.h"
#include "engine/render/WorldEnvironment.h"

namespace {

// What a frame adds to the plain lit boxes, as bits of the benchmark's argument.
constexpr int POST = 1;     // glow, filmic tone mapping, colour adjustment, fog
constexpr int MSAA = 2;     // 2× asked for (llvmpipe gives 4×)
constexpr int SHADOWS = 4;  // a 2048² map out to 45 units

// Changes the Environment in place. build_scene calls it after the WorldEnvironment node already
// holds the same shared object, so the settings still reach the renderer.
void use_post(Environment& environment) {
    environment.glow_enabled = true;
    environment.glow_intensity = 0.55f;
    environment.glow_bloom = 0.04f;
    environment.tonemap_mode = Environment::ToneMapper::FILMIC;
    environment.fog_enabled = true;
    environment.fog_density = 0.024f;
    environment.adjustment_enabled = true;
    environment.adjustment_contrast = 1.12f;
    environment.adjustment_saturation = 1.32f;
}

// Adds its nodes straight to the root and clears nothing, so each benchmark passes a fresh tree.
// Only the POST and SHADOWS bits are read here. MSAA is a setting of the renderer, which the
// callers create afterwards.
void build_scene(SceneTree& tree, int features) {
    auto environment = std::make_shared<Environment>();
    environment->background_color = {0.02f, 0.02f, 0.06f};
    environment->ambient_light_color = {0.34f, 0.32f, 0.5f};
    environment->ambient_light_energy = 0.26f;
    // The child is given no name, yet BM_SkyBake finds it as "WorldEnvironment"; naming it here
    // would break that lookup.
    tree.root().create_child<WorldEnvironment>().environment = environment;
    auto& light = tree.root().create_child<DirectionalLight3D>();
    light.set_basis(basis::from_euler(-0.87f, -0.61f));
    if (features & POST) use_post(*environment);
    light.shadow_enabled = (features & SHADOWS) != 0;
    light.shadow_max_distance = 45.0f;
    auto& camera = tree.root().create_child<Camera3D>();
    camera.set_position({0, 12, 22});
    camera.look_at({0, 0, -6});
    auto material = std::make_shared<Material>();
    material->albedo_color = {0.3f, 0.6f, 0.9f, 1.0f};
    material->roughness = 0.6f;
    material->metallic = 0.2f;
    // One mesh and one material serve all the boxes, so the instances differ only in position.
    auto mesh = primitives::box({.size = {1.5f, 1.5f, 1.5f}}, material);
    for (int i = 0; i < 100; ++i) {
        auto& box = tree.root().create_child<MeshInstance3D>();
        box.mesh = mesh;
        // Ten columns centred on x = 0 and ten rows going back from z = 0; the integer division
        // picks the row. Box 37 is in column 7 and row 3, so it sits at x = (7 - 4.5) * 2.5 =
        // 6.25, z = -7.5. A spacing of 2.5 leaves a gap of 1 between boxes 1.5 wide.
        box.set_position({(i % 10 - 4.5f) * 2.5f, 0.0f, -(i / 10) * 2.5f});
    }
}

// The renderer is declared after the window and the tree, so it is destroyed first, while both
// still exist.
void BM_Frame100LitBoxes(benchmark::State& state) {
    const int features = static_cast<int>(state.range(0));
    std::string error;
    WindowOptions options;
    options.vsync = false;
    auto window = Window::open(options, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    Clock clock(Clock::Mode::SIMULATED);
    SceneTree tree(clock);
    build_scene(tree, features);
    GLRenderer renderer(*window);
    // Without the bit the renderer keeps its own default sample count. Setting it before the
    // warm-up keeps the cost of the change out of the timed frames.
    if (features & MSAA) renderer.set_msaa_samples(2);
    // Untimed frames take the one-time work of the first renders, which would otherwise inflate
    // both the time and the allocation count.
    for (int i = 0; i < 10; ++i) {
        renderer.render(tree, 1.0f);
        window->swap();
    }
    // Drains what the warm-up queued, or the first timed frame would pay for it.
    glFinish();
    // Read after the warm-up, so the difference covers only the timed loop. It counts operator new
    // on this thread; direct malloc calls don't show.
    const long before = thread_allocations();
    for (auto _ : state) {
        renderer.render(tree, 0.5f);
        window->swap();
        glFinish();  // count the rasteriser's work, not just the queueing
    }
    // Divided as doubles so that a rare allocation still shows: 1 in 100 frames gives 0.01, not 0.
    state.counters["allocations_per_frame"] = static_cast<double>(thread_allocations() - before) /
                                              static_cast<double>(state.iterations());
    // The figure of the last frame alone, not a sum over the run.
    state.counters["draw_calls"] = renderer.last_frame_stats().draw_calls;
    state.SetLabel(window->adapter_name());
}
// Wall time, because the main thread's CPU time would miss what rasteriser threads do while
// glFinish waits. The cases appear as features 0, 1, 3, 5 and 7.
BENCHMARK(BM_Frame100LitBoxes)
    ->ArgName("features")
    ->Arg(0)
    ->Arg(POST)
    ->Arg(POST | MSAA)
    ->Arg(POST | SHADOWS)
    ->Arg(POST | MSAA | SHADOWS)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A sky as heavy as a game's: three four-octave value-noise sums and star layers.
constexpr const char* NOISE_SKY = R"(
float hash(vec3 q) {
    vec3 a = fract(q * 0.1031);
    a += dot(a, a.zyx + 31.32);
    return fract((a.x + a.y) * a.z);
}
float value_noise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float x00 = mix(hash(i), hash(i + vec3(1, 0, 0)), f.x);
    float x10 = mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x);
    float x01 = mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x);
    float x11 = mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x);
    return mix(mix(x00, x10, f.y), mix(x01, x11, f.y), f.z);
}
float fbm(vec3 p) {
    float v = 0.0;
    float amplitude = 0.5;
    for (int i = 0; i < 4; ++i) {
        v += amplitude * value_noise(p);
        p = p * 2.13 + vec3(7.7);
        amplitude *= 0.5;
    }
    return v;
}
float stars(vec3 d, float scale, float density) {
    vec3 p = d * scale;
    vec3 id = floor(p);
    vec3 f = fract(p) - 0.5;
    float r = hash(id);
    if (r > density) return 0.0;
    return smoothstep(0.10, 0.02, length(f - (vec3(r) - 0.5) * 0.7));
}
vec3 sky(vec3 d) {
    vec3 col = mix(vec3(0.008, 0.010, 0.040), vec3(0.040, 0.018, 0.080), 0.5 * d.y + 0.5);
    col += vec3(0.45, 0.15, 0.65) * fbm(5.0 * d) * fbm(9.0 * d + 3.1) + 0.1 * fbm(2.5 * d);
    col += stars(d, 22.0, 0.1) + stars(d, 45.0, 0.12) + stars(d, 90.0, 0.15);
    return col;
}
)";

// The one-time cost of baking a sky into its cube map, by the cube map's side.
void BM_SkyBake(benchmark::State& state) {
    std::string error;
    WindowOptions options;
    // Each timed frame draws the scene as well as baking, so the window has a sixteenth of the
    // pixels of 1280 × 720 to keep that share small.
    options.size = {320, 180};
    options.vsync = false;
    auto window = Window::open(options, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    Clock clock(Clock::Mode::SIMULATED);
    SceneTree tree(clock);
    // No post effects or shadows, whose cost would blur the bake's.
    build_scene(tree, 0);
    auto& world = *tree.root().get_node_as<WorldEnvironment>("WorldEnvironment");
    GLRenderer renderer(*window);
    for (auto _ : state) {
        // A new sky resource each time: the renderer bakes it on the next frame.
        world.environment->sky = std::make_shared<Sky>(NOISE_SKY, static_cast<int>(state.range(0)));
        renderer.render(tree, 1.0f);
        // Holds the iteration open until the bake is really done; without it only the queueing
        // would be timed.
        glFinish();
    }
}
// Doubling the side quadruples the texels over the six faces, from about 1.6 to 6.3 million, so
// compare the two times against a factor of four.
BENCHMARK(BM_SkyBake)
    ->ArgName("side")
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
