// Cost of one pointer event on its way through the input layer: SDL translation,
// held-action update, the UI's hit test over a HUD-sized set of controls, and the
// unhandled-input walk of a scene the size of the game's.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/core/Clock.h"
#include "engine/core/Node3D.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Gui.h"

namespace {

struct Scene {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    SdlInput sdl{tree};
    Gui gui{tree};

    explicit Scene(int controls) {
        tree.input().set_view_size({720.0f, 1280.0f});
        Node& world = tree.root().create_child<Node>("World");
        for (int i = 0; i < 300; ++i)
            world.create_child<Node3D>();
        Node& layer = tree.root().create_child<Node>("UI");
        Control& hud = layer.create_child<Control>("HUD");
        hud.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
        hud.mouse_filter = Control::MouseFilter::IGNORE;
        for (int i = 0; i < controls; ++i) {
            Button& button = hud.create_child<Button>();
            button.set_position({10.0f + 20.0f * (i % 30), 10.0f + 40.0f * (i / 30)});
            button.set_size({16.0f, 16.0f});
        }
    }
};

void BM_MouseMotionMissingEveryControl(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 700;
    event.motion.y = 1200;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.sdl.handle_event(event));
}
BENCHMARK(BM_MouseMotionMissingEveryControl)->Arg(0)->Arg(30)->Arg(120);

void BM_KeyPress(benchmark::State& state) {
    Scene scene(30);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.sdl.handle_event(event));
}
BENCHMARK(BM_KeyPress);

}  // namespace

BENCHMARK_MAIN();
