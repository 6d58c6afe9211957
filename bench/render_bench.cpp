// Frame cost of the GL renderer: 100 lit boxes under one directional light at
// 1280 × 720. Needs a display; on a machine without one:
//     xvfb-run -a -s "-screen 0 1280x1920x24" build/bench/render_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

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
#include "engine/render/WorldEnvironment.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
// The pair above allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace {

void build_scene(SceneTree& tree) {
    auto environment = std::make_shared<Environment>();
    environment->background_color = {0.02f, 0.02f, 0.06f};
    environment->ambient_light_color = {0.34f, 0.32f, 0.5f};
    environment->ambient_light_energy = 0.26f;
    tree.root().create_child<WorldEnvironment>().environment = environment;
    auto& light = tree.root().create_child<DirectionalLight3D>();
    light.set_basis(basis::from_euler(-0.87f, -0.61f));
    auto& camera = tree.root().create_child<Camera3D>();
    camera.set_position({0, 12, 22});
    camera.look_at({0, 0, -6});
    auto material = std::make_shared<Material>();
    material->albedo_color = {0.3f, 0.6f, 0.9f, 1.0f};
    material->roughness = 0.6f;
    material->metallic = 0.2f;
    auto mesh = primitives::box({.size = {1.5f, 1.5f, 1.5f}}, material);
    for (int i = 0; i < 100; ++i) {
        auto& box = tree.root().create_child<MeshInstance3D>();
        box.mesh = mesh;
        box.set_position({(i % 10 - 4.5f) * 2.5f, 0.0f, -(i / 10) * 2.5f});
    }
}

void BM_Frame100LitBoxes(benchmark::State& state) {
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
    build_scene(tree);
    GLRenderer renderer(*window);
    for (int i = 0; i < 10; ++i) {
        renderer.render(tree, 1.0f);
        window->swap();
    }
    glFinish();
    const long before = allocations.load();
    for (auto _ : state) {
        renderer.render(tree, 0.5f);
        window->swap();
        glFinish();  // count the rasteriser's work, not just the queueing
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = renderer.last_frame_stats().draw_calls;
    state.SetLabel(window->adapter_name());
}
BENCHMARK(BM_Frame100LitBoxes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
