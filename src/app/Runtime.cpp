#include "app/Runtime.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/WindowShortcuts.h"
#include "engine/core/Random.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/RuntimeMonitors.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UiRenderer.h"
#include "services/Services.h"

namespace {
// A frame slower than this counts as this long (a debugger stop, a dragged window).
constexpr double MAX_FRAME_SECONDS = 0.25;

Clock::Mode clock_mode(const RuntimeOptions& options) {
    return options.real_time ? Clock::Mode::REAL : Clock::Mode::SIMULATED;
}
}  // namespace

std::unique_ptr<Runtime> Runtime::create(const RuntimeOptions& options, std::string& error,
                                         WindowFailure* failure) {
    WindowFailure ignored;
    WindowFailure& why = failure ? *failure : ignored;
    why = WindowFailure::NONE;
    std::unique_ptr<Window> window;
    if (options.window) {
        window = Window::open(options.window_options, error, &why);
        if (!window) return nullptr;
    }
    std::unique_ptr<Runtime> runtime(new Runtime(options, std::move(window)));
    error = runtime->_graphics_failure();
    if (error.empty()) return runtime;
    why = WindowFailure::GRAPHICS;
    return nullptr;
}

std::string Runtime::_graphics_failure() const {
    if (!_window) return {};
    std::string failure = _renderer->failure();
    if (failure.empty()) failure = _ui_renderer->failure();
    return failure.empty() ? failure : "the graphics driver " + failure;
}

Runtime::Runtime(const RuntimeOptions& options) : Runtime(options, nullptr) {
    assert(!options.window && "a window comes from Runtime::create");
}

Runtime::Runtime(const RuntimeOptions& options, std::unique_ptr<Window> window)
    : _window(std::move(window)),
      _real_time(options.real_time),
      _clock(clock_mode(options)),
      _tree(_clock),
      _gui(_tree) {
    // Before anything draws a number.
    if (options.seed) Random::set_seed_override(*options.seed);
    // Before the music's worker thread allocates and frees.
    RuntimeMonitors::fix_heap_layout();
    _physics.attach(_tree);
    if (options.services) {
        ServiceContext context{_tree, !options.audio_device};
        if (_window) context.gpu_name = _window->adapter_name();
        context.api_base = options.api_base;
        context.api_ca_file = options.api_ca_file;
        context.api_timeout_seconds = options.api_timeout_seconds;
        context.sandboxed = options.sandboxed;
        _services = std::make_unique<Services>(context);
    }
    if (!_window) {
        _renderer = std::make_unique<NullRenderer>();
        if (_real_time) _sdl_input = std::make_unique<SdlInput>(_tree);
        return;
    }
    auto renderer = std::make_unique<GLRenderer>(*_window);
    _ui_renderer = std::make_unique<UiRenderer>();
    renderer->set_overlay([this](glm::ivec2 size) { _ui_renderer->draw(_tree, size); });
    _renderer = std::move(renderer);
    _sdl_input = std::make_unique<SdlInput>(_tree, _window->sdl_window());
    _tree.root().add_child(std::make_unique<WindowShortcuts>(*_window, *_renderer));
}

Runtime::~Runtime() {
    _remove_scene();
    _services.reset();
    _physics.detach(_tree);
}

void Runtime::_remove_scene() {
    // The scene leaves while the services, the physics world and the backends still
    // exist, last child first.
    Node& root = _tree.root();
    while (root.child_count() > 0)
        root.remove_child(*root.child(root.child_count() - 1));
    _tree.flush_deleted();
}

int Runtime::run() {
    while (!_tree.quit_requested())
        run_iteration();
    return _tree.exit_code();
}

void Runtime::run_iteration() {
    _poll_events();
    const double frame_seconds = _run_ticks();
    _tree.process_frame(frame_seconds);
    _draw();
    _tree.notify_frame_drawn();
    _tree.flush_deleted();
    _wait_for_next_tick();
    _keep_frame_cap();
}

void Runtime::_poll_events() {
    if (_sdl_input && _sdl_input->poll()) _tree.quit(0);
}

double Runtime::_run_ticks() {
    if (!_real_time) {
        // Exactly one tick, with every clock on simulated time.
        _clock.advance(SceneTree::TICK_SECONDS);
        _tree.tick();
        return SceneTree::TICK_SECONDS;
    }
    const double now = _clock.now();
    const double elapsed = std::min(now - _last_frame_time.value_or(now), MAX_FRAME_SECONDS);
    _last_frame_time = now;
    _tree.advance_ticks(elapsed);
    return elapsed;
}

void Runtime::_wait_for_next_tick() {
    // A window's swap waits for the display; without one nothing else would.
    if (!_real_time || _window) return;
    const double remaining = (1.0 - _tree.interpolation_fraction()) * SceneTree::TICK_SECONDS;
    std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

void Runtime::_keep_frame_cap() {
    using Steady = std::chrono::steady_clock;
    const int fps = _tree.max_fps();
    if (!_real_time || fps <= 0) {
        _next_frame_due.reset();
        return;
    }
    const auto period =
        std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(1.0 / fps));
    const Steady::time_point now = Steady::now();
    // On time: sleep to the frame's slot and keep the cadence; late: start afresh.
    if (_next_frame_due && now < *_next_frame_due) {
        std::this_thread::sleep_until(*_next_frame_due);
        *_next_frame_due += period;
        return;
    }
    _next_frame_due = now + period;
}

void Runtime::_draw() {
    // On simulated time the last tick is the present: nothing lies between ticks.
    const double fraction = _real_time ? _tree.interpolation_fraction() : 1.0;
    _renderer->render(_tree, static_cast<float>(fraction));
    if (_window) _window->swap();
    // A program of the scene that does not build ends the program at once, in one line,
    // rather than leaving a window that draws it wrong.
    if (_graphics_failed) return;
    const std::string failure = _graphics_failure();
    if (failure.empty()) return;
    _graphics_failed = true;
    std::fprintf(stderr, "zarvel: %s\n", failure.c_str());
    _tree.quit(1);
}
