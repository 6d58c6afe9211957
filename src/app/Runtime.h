#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/ui/Gui.h"

class Renderer;
class SdlInput;
class Services;
class UiRenderer;

// How one Runtime is put together.
struct RuntimeOptions {
    // A window with the GL renderer and SDL input; otherwise the null renderer and no
    // platform events.
    bool window = false;
    WindowOptions window_options = {};
    // The sound card; otherwise the mixer runs unheard.
    bool audio_device = false;
    // The real clock; otherwise every iteration advances simulated time by one tick.
    // On the real clock without a window the loop sleeps until the next tick is due,
    // and quit requests (Ctrl+C) still arrive as platform events.
    bool real_time = false;
    // Seeds every clock-seeded generator, so a run repeats.
    std::optional<std::uint64_t> seed = {};
    // The six services; a bare engine scene goes without them.
    bool services = true;
    // The backend and the authorities it is checked against; empty means the build's.
    std::string api_base = {};
    std::string api_ca_file = {};
    // The time-out of one request; 0 means the client's own.
    double api_timeout_seconds = 0.0;
    // The services leave no trace on the machine (ServiceContext::sandboxed).
    bool sandboxed = false;
};

// Everything a scene runs on: the clock, the scene tree, the GUI, the physics world,
// the services and the backends, owned here and torn down in reverse, and the loop
// that drives them. The binary, the tests and the benchmarks all run on one.
//
//     auto runtime = Runtime::create(options, error);
//     runtime->tree().root().add_child(std::make_unique<GameManager>(...));
//     return runtime->run();
class Runtime {
public:
    // Null with `error` set (one line) when the window cannot be opened or the graphics
    // driver cannot draw the game (no such context, the renderer's programs do not
    // build); `failure` tells which.
    static std::unique_ptr<Runtime> create(const RuntimeOptions& options, std::string& error,
                                           WindowFailure* failure = nullptr);
    // Without a window it cannot fail.
    explicit Runtime(const RuntimeOptions& options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // One loop iteration: platform events, fixed ticks, per-frame work, render, swap,
    // the frame-drawn notice and the deferred frees. docs/update-order.md lists it.
    void run_iteration();
    // Iterations until the tree is asked to quit; returns its exit code.
    int run();

    Clock& clock() { return _clock; }
    SceneTree& tree() { return _tree; }
    Node& root() { return _tree.root(); }
    PhysicsWorld& physics() { return _physics; }
    Renderer& renderer() { return *_renderer; }
    // Null without a window.
    Window* window() { return _window.get(); }
    bool has_window() const { return _window != nullptr; }

private:
    Runtime(const RuntimeOptions& options, std::unique_ptr<Window> window);

    void _poll_events();
    // Runs the ticks due and returns the frame's length in seconds.
    double _run_ticks();
    void _draw();
    void _wait_for_next_tick();
    // Holds the loop to the tree's max_fps on the real clock.
    void _keep_frame_cap();
    // What the renderers could not build or do, in one line; empty while all is well.
    std::string _graphics_failure() const;
    void _remove_scene();

    // Opened first: the device record names its GPU, and without a display nothing
    // else may start. Closed last.
    std::unique_ptr<Window> _window;
    const bool _real_time;
    Clock _clock;
    SceneTree _tree;
    Input _input{_tree};
    // Pointer events reach the UI's controls before the game.
    Gui _gui;
    PhysicsWorld _physics;
    std::unique_ptr<Services> _services;
    std::unique_ptr<Renderer> _renderer;
    // Draws the UI over the 3D view; only with a window.
    std::unique_ptr<UiRenderer> _ui_renderer;
    std::unique_ptr<SdlInput> _sdl_input;
    std::optional<double> _last_frame_time;
    std::optional<std::chrono::steady_clock::time_point> _next_frame_due;
    bool _graphics_failed = false;
};
