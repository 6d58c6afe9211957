// Cost of the UI pass over a 1280 × 720 frame of the running game: the screens laid
// out, built into one canvas and drawn by the UI renderer, timed to the end of the
// rasteriser's work. Also the whole frame of the game with and without the HUD, in
// the same run. Needs a display; on a machine without one:
//     LP_NUM_THREADS=15 xvfb-run -a -s "-screen 0 1280x1920x24" build/bench/ui_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "TempDataHome.h"
#include "app/Runtime.h"
#include "engine/ui/CanvasMaterial.h"
#include "engine/ui/UiRenderer.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/ui/HUD.h"
#include "game/ui/PauseMenu.h"

namespace {

constexpr glm::ivec2 VIEW{1280, 720};

// What the UI layer shows, as the benchmark's argument.
enum Screens : int {
    NOTHING = 0,  // the HUD hidden: an empty layer
    HUD_RUN = 1,  // the HUD of a run with three effects
    PAUSED = 2,   // the HUD under the pause panel
    BLIND = 3,    // the HUD under the blind vignette at full strength
};

class WindowedGame {
public:
    explicit WindowedGame(std::string& error) {
        RuntimeOptions options{.window = true, .seed = 1};
        options.window_options.size = VIEW;
        options.window_options.resizable = false;
        options.window_options.vsync = false;
        _runtime = Runtime::create(options, error);
        if (!_runtime) return;
        _game = &_runtime->root().add_child(std::make_unique<GameManager>(
            GameManager::Options{.headless = false, .view = &_runtime->renderer()}));
        _game->start_endless();
    }
    bool ok() const { return _runtime != nullptr; }
    Runtime& runtime() { return *_runtime; }
    GameManager& game() { return *_game; }

    // Holds the ball's effects so that the bars stay as they are.
    void show(int screens) {
        Player& ball = _game->player;
        ball.shield_active = true;
        ball.magnet_time_left = Player::MAGNET_DURATION / 2;
        ball.invert_time_left = Player::INVERT_DURATION / 2;
        ball.blind_time_left = screens == BLIND ? Player::BLIND_DURATION : 0.0;
        _game->_update_powerup_hud();
        _game->hud->set_visible(screens != NOTHING);
        _game->pause_menu->set_visible(screens == PAUSED);
    }

private:
    TempDataHome _data_home;
    std::unique_ptr<Runtime> _runtime;
    GameManager* _game = nullptr;
};

// The running game in a window, or null with the benchmark skipped when there is no
// display.
std::unique_ptr<WindowedGame> open_game(benchmark::State& state) {
    std::string error;
    auto windowed = std::make_unique<WindowedGame>(error);
    if (windowed->ok()) return windowed;
    state.SkipWithError(error.c_str());
    return nullptr;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Microseconds that `work` and the rasteriser's work it queued take.
template <typename Work>
double timed(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    glFinish();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_UiPass(benchmark::State& state) {
    const auto windowed = open_game(state);
    if (!windowed) return;
    Runtime& runtime = windowed->runtime();
    for (int i = 0; i < 10; ++i)
        runtime.run_iteration();
    windowed->show(static_cast<int>(state.range(0)));
    // A UI renderer of its own, drawing straight into the window.
    UiRenderer ui;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, VIEW.x, VIEW.y);
    for (int i = 0; i < 10; ++i)
        ui.draw(runtime.tree(), VIEW);
    glFinish();
    const long before = thread_allocations();
    for (auto _ : state) {
        ui.draw(runtime.tree(), VIEW);
        glFinish();  // count the rasteriser's work, not just the queueing
    }
    state.counters["allocations_per_pass"] = static_cast<double>(thread_allocations() - before) /
                                             static_cast<double>(state.iterations());
    state.counters["draw_calls"] = ui.last_stats().draw_calls;
    state.counters["quads"] = static_cast<double>(ui.last_stats().quads);
}
BENCHMARK(BM_UiPass)
    ->ArgName("screens")
    ->Arg(NOTHING)
    ->Arg(HUD_RUN)
    ->Arg(PAUSED)
    ->Arg(BLIND)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The whole frame of the game's loop (ticks, 3D, UI, swap) with the HUD of a run and
// with it hidden, in turns, so both see the same machine: the medians of each and
// their ratio.
void BM_GameFrameWithAndWithoutHud(benchmark::State& state) {
    const auto windowed = open_game(state);
    if (!windowed) return;
    const auto frame = [&](int screens) {
        windowed->show(screens);
        const double took = timed([&] { windowed->runtime().run_iteration(); });
        if (windowed->game().state != GameManager::State::PLAYING) windowed->game().start_endless();
        return took / 1000.0;
    };
    for (int i = 0; i < 10; ++i)
        frame(i % 2 ? HUD_RUN : NOTHING);
    std::vector<double> with_hud, without_hud;
    for (auto _ : state) {
        with_hud.push_back(frame(HUD_RUN));
        without_hud.push_back(frame(NOTHING));
    }
    state.counters["with_hud_ms"] = median(with_hud);
    state.counters["without_hud_ms"] = median(without_hud);
    state.counters["ratio"] = median(with_hud) / median(without_hud);
}
BENCHMARK(BM_GameFrameWithAndWithoutHud)->Unit(benchmark::kMillisecond)->UseRealTime();

// The UI pass with the HUD and, in turns, the pass of one small box: what any drawing
// at all costs the rasteriser.
void BM_UiPassAgainstOneBox(benchmark::State& state) {
    const auto windowed = open_game(state);
    if (!windowed) return;
    Runtime& runtime = windowed->runtime();
    for (int i = 0; i < 10; ++i)
        runtime.run_iteration();
    windowed->show(HUD_RUN);
    UiRenderer ui;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, VIEW.x, VIEW.y);
    GlyphAtlas no_glyphs;
    Canvas one_box(no_glyphs);
    one_box.begin(glm::vec2(VIEW));
    one_box.draw_rect({{10, 10}, {20, 20}}, glm::vec4(1.0f));
    const auto hud_pass = [&] { ui.draw(runtime.tree(), VIEW); };
    const auto box_pass = [&] { ui.draw(one_box, VIEW, 0.0f); };
    for (int i = 0; i < 5; ++i) {
        timed(hud_pass);
        timed(box_pass);
    }
    std::vector<double> hud, box;
    for (auto _ : state) {
        hud.push_back(timed(hud_pass));
        box.push_back(timed(box_pass));
    }
    state.counters["hud_us"] = median(hud);
    state.counters["one_box_us"] = median(box);
}
BENCHMARK(BM_UiPassAgainstOneBox)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
