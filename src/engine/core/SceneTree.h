#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameRate.h"
#include "engine/core/Node.h"
#include "engine/core/Task.h"
#include "engine/core/TweenManager.h"

class Input;
class InputEvent;
class PhysicsWorld;
struct Transform3D;

// Owns the root node and runs the loop's phases: input, fixed ticks, per-frame
// updates, timers, deferred calls and coroutine resumption, and freeing at the end of
// the frame. docs/update-order.md lists the order; keep both true together.
class SceneTree {
public:
    static constexpr double TICK_SECONDS = 1.0 / 60.0;
    // A frame that took longer than this many ticks drops the rest (no spiral of death).
    static constexpr int MAX_TICKS_PER_FRAME = 4;

    using TimerId = std::uint64_t;

    explicit SceneTree(Clock& clock);
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node& root() { return *_root; }
    Clock& clock() { return _clock; }
    // What the player holds now and the device's sensors, once the input layer has
    // attached its state (an Input made with this tree); a platform backend feeds it.
    // Without one the program stops with a line that says so.
    Input& input();
    const Input& input() const;

    bool paused() const { return _paused; }
    void set_paused(bool paused) { _paused = paused; }

    // --- Loop phases, in the order the loop calls them.

    // Lets the attached input state follow the event, then hands it to the UI first,
    // then to unhandled-input hooks, last child first, until one marks it handled.
    // While paused only nodes that always run receive it.
    void dispatch_input(InputEvent& event);
    // Adds real elapsed time, times the tick scale, and runs as many whole ticks as it
    // holds.
    int advance_ticks(double elapsed_seconds);
    // How fast simulated time runs against real time: 2 plays twice as fast. Timers,
    // tweens and frames keep real time.
    double tick_scale() const { return _tick_scale; }
    void set_tick_scale(double scale) { _tick_scale = scale; }
    // The most frames a second the loop draws on the real clock; 0: as many as it can.
    int max_fps() const { return _max_fps; }
    void set_max_fps(int fps) { _max_fps = fps > 0 ? fps : 0; }
    // One fixed tick: snapshot for interpolation, every node's tick hook in tree order,
    // then the physics step (which dispatches contact reports and applies queued
    // collision changes).
    void tick();
    // Per-frame hooks, frame hooks of the engine's systems, one-shot timers, deferred
    // calls and tasks waiting for the next frame.
    void process_frame(double delta);
    // Resumes tasks that wait for a frame to have been drawn.
    void notify_frame_drawn();
    // Frees what was queued with queue_free.
    void flush_deleted();

    // Share of a tick that has passed since the last one, for render interpolation.
    double interpolation_fraction() const { return _accumulator / TICK_SECONDS; }
    std::uint64_t ticks_run() const { return _ticks_run; }
    std::uint64_t frames_run() const { return _frames_run; }
    // Frames per second, measured over the frames' own lengths.
    double frames_per_second() const { return _frame_rate.frames_per_second(); }

    // --- Hooks the engine's systems install.
    // The input state that nodes read, and the call that keeps it current from every
    // event before it is dispatched; null and empty to detach.
    void set_input(Input* input, std::function<void(const InputEvent&)> follow_event) {
        _input = input;
        _follow_input = std::move(follow_event);
    }
    void set_gui_input_handler(std::function<bool(InputEvent&)> handler) {
        _gui_input = std::move(handler);
    }
    void set_physics_step(std::function<void(double)> step) { _physics_step = std::move(step); }
    // The physics world whose bodies live in this tree; physics nodes find it here.
    void set_physics_world(PhysicsWorld* world) { _physics_world = world; }
    PhysicsWorld* physics_world() const { return _physics_world; }
    // Per-frame work of an engine system (tweens, particles, the mixer); `always`
    // keeps it running while paused. Returns an id for remove_frame_hook.
    std::size_t add_frame_hook(std::function<void(double)> hook, bool always);
    void remove_frame_hook(std::size_t id);

    // Tweens run with the frame hooks; each stops while paused unless its owner always runs.
    TweenManager& tweens() { return _tweens; }
    [[nodiscard]] TweenHandle create_tween(const Node& owner) { return _tweens.create(&owner); }

    // --- One-shot timers, deferred calls, tasks.
    TimerId create_timer(double seconds, bool process_always, std::function<void()> on_timeout);
    void cancel_timer(TimerId id);
    bool timer_pending(TimerId id) const;
    void call_deferred(std::function<void()> call);
    // Starts a task that the tree owns until it finishes (or the tree ends).
    void spawn(Task<> task);

    // Awaitables for tasks.
    auto next_frame() { return FrameAwaiter{*this, FrameAwaiter::NEXT_FRAME, {}}; }
    auto frame_drawn() { return FrameAwaiter{*this, FrameAwaiter::DRAWN, {}}; }
    // A one-shot timer; by default it runs through a pause.
    auto wait(double seconds, bool process_always = true) {
        return TimerAwaiter{*this, seconds, process_always};
    }

    void quit(int exit_code = 0);
    bool quit_requested() const { return _quit_requested; }
    int exit_code() const { return _exit_code; }

    // Nodes inside this tree.
    std::size_t node_count() const { return _node_count; }

    struct FrameAwaiter {
        enum Kind { NEXT_FRAME, DRAWN };
        SceneTree& tree;
        Kind kind;
        std::coroutine_handle<> handle;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> awaiting);
        void await_resume() noexcept { handle = {}; }
        ~FrameAwaiter();
    };

    struct TimerAwaiter {
        SceneTree& tree;
        double seconds;
        bool process_always;
        TimerId id = 0;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> awaiting);
        void await_resume() noexcept { id = 0; }
        ~TimerAwaiter();
    };

private:
    friend class Node;

    struct Timer {
        TimerId id;
        double time_left;
        bool process_always;
        std::function<void()> on_timeout;
    };
    struct FrameHook {
        std::size_t id;
        bool always;
        std::function<void(double)> hook;
    };

    void _queue_free(Node& node);
    void _tick_node(Node& node, bool parent_always, double delta);
    void _process_node(Node& node, bool parent_always, double delta);
    void _snapshot_node(Node& node, const Transform3D* parent_global);
    bool _input_node(Node& node, bool parent_always, InputEvent& event);
    void _run_timers(double delta);
    void _run_deferred();
    void _resume_waiters(std::vector<FrameAwaiter*>& waiters);
    void _reap_tasks();

    Clock& _clock;
    TweenManager _tweens;
    Input* _input = nullptr;
    std::unique_ptr<Node> _root;
    bool _paused = false;
    double _accumulator = 0.0;
    double _tick_scale = 1.0;
    std::uint64_t _ticks_run = 0;
    std::uint64_t _frames_run = 0;
    int _max_fps = 0;
    FrameRate _frame_rate;
    std::size_t _node_count = 0;

    std::function<void(const InputEvent&)> _follow_input;
    std::function<bool(InputEvent&)> _gui_input;
    std::function<void(double)> _physics_step;
    PhysicsWorld* _physics_world = nullptr;
    std::vector<FrameHook> _frame_hooks;
    std::size_t _next_frame_hook_id = 1;

    std::vector<Timer> _timers;
    TimerId _next_timer_id = 1;
    std::vector<std::function<void()>> _deferred;
    std::vector<std::function<void()>> _deferred_running;
    std::vector<FrameAwaiter*> _next_frame_waiters;
    std::vector<FrameAwaiter*> _drawn_waiters;
    std::vector<FrameAwaiter*> _waiters_running;
    std::vector<Task<>> _tasks;
    std::vector<Node*> _free_queue;

    bool _quit_requested = false;
    int _exit_code = 0;
};
