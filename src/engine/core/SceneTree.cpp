/*
 * Drives the node tree through the phases of a frame by recursive walks from the root, each
 * passing down whether the parent runs during a pause. Ticks consume accumulated time in fixed
 * steps, while process_frame() runs once per call and then serves timers, deferred calls and
 * waiting coroutines. Callbacks may change the lists they are called from, so the loops go by
 * index, swap lists out or blank entries instead of erasing them. Nodes queued for deletion lose
 * their own hooks at once but stay in the tree until flush_deleted().
 */
#include "engine/core/SceneTree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/core/InputEvent.h"
#include "engine/core/Node3D.h"

namespace {
// Resolves a node's mode from its parent's result, so a walk needs no climb to the ancestors for
// each node.
bool runs_always(const Node& node, bool parent_always) {
    switch (node.process_mode()) {
        case Node::ProcessMode::ALWAYS:
            return true;
        case Node::ProcessMode::PAUSABLE:
            return false;
        case Node::ProcessMode::INHERIT:
            return parent_always;
    }
    return parent_always;
}
}  // namespace

SceneTree::SceneTree(Clock& clock) : _clock(clock), _root(std::make_unique<Node>("root")) {
    // The root ends the chain of INHERIT: a node with no explicit mode above it other than this
    // one stops on pause.
    _root->set_process_mode(Node::ProcessMode::PAUSABLE);
    _root->_propagate_enter(*this);
    _root->_propagate_ready();
    _timers.reserve(32);
    _deferred.reserve(32);
    _deferred_running.reserve(32);
    _free_queue.reserve(32);
    // Registered to run during a pause as well, because step() is given the paused flag and has to
    // be called to act on it.
    add_frame_hook([this](double delta) { _tweens.step(delta, _paused); }, true);
}

SceneTree::~SceneTree() {
    // Tasks first: their awaiters deregister from the lists below as they go.
    _tasks.clear();
    _timers.clear();
    // Exit hooks and node destructors run here, while the tree's other members still exist; _root
    // is declared before the timer and queue lists, so by default it would be destroyed after
    // them.
    _root->_propagate_exit();
    _root.reset();
}

Input& SceneTree::input() {
    return const_cast<Input&>(std::as_const(*this).input());
}

const Input& SceneTree::input() const {
    if (!_input) {
        std::fprintf(stderr, "SceneTree::input(): no Input was made with this tree\n");
        std::abort();
    }
    return *_input;
}

void SceneTree::dispatch_input(InputEvent& event) {
    // Held actions follow every event, taken or not, paused or not.
    if (_follow_input) _follow_input(event);
    if (_gui_input && _gui_input(event)) event.handled = true;
    if (event.handled) return;
    _input_node(*_root, false, event);
}

bool SceneTree::_input_node(Node& node, bool parent_always, InputEvent& event) {
    const bool always = runs_always(node, parent_always);
    // Last child first: what is drawn on top hears first.
    for (std::size_t i = node.child_count(); i-- > 0;) {
        // A hook further down may have removed siblings, leaving this index past the end.
        if (i >= node.child_count()) continue;
        if (_input_node(*node.child(i), always, event)) return true;
    }
    // Tested after the children, so a paused or queued node silences only itself and a descendant
    // set to ALWAYS still hears the event.
    if (node.is_queued_for_deletion() || (_paused && !always)) return false;
    node._unhandled_input(event);
    return event.handled;
}

int SceneTree::advance_ticks(double elapsed_seconds) {
    _accumulator += elapsed_seconds * _tick_scale;
    int ticks = 0;
    while (_accumulator >= TICK_SECONDS && ticks < MAX_TICKS_PER_FRAME) {
        _accumulator -= TICK_SECONDS;
        tick();
        ++ticks;
    }
    // At the cap at most one tick of backlog is kept. With a tick scale of 1, 0.1 s is worth about
    // six ticks: four run, and the two left over are cut to one. This also keeps
    // interpolation_fraction() from exceeding 1.
    if (ticks == MAX_TICKS_PER_FRAME) _accumulator = std::min(_accumulator, TICK_SECONDS);
    return ticks;
}

void SceneTree::tick() {
    if (_paused && !_root->runs_while_paused()) {
        // Only nodes that always run tick; physics is paused with the game.
        _tick_node(*_root, false, TICK_SECONDS);
        return;
    }
    // The snapshot must come before the hooks move anything, and physics after them so that it
    // steps from what they set this tick.
    _snapshot_node(*_root, nullptr);
    _tick_node(*_root, false, TICK_SECONDS);
    if (_physics_step) _physics_step(TICK_SECONDS);
    ++_ticks_run;
}

void SceneTree::_snapshot_node(Node& node, const Transform3D* parent_global) {
    // Globals are built on the way down, once per node, instead of each node walking
    // up to the root again.
    const Transform3D* children_parent = parent_global;
    if (Node3D* spatial = node.as_node3d()) {
        spatial->_previous_global =
            parent_global ? *parent_global * spatial->transform() : spatial->transform();
        spatial->_has_previous_global = true;
        // Points into the node's own field, which holds the global just computed. A plain node
        // passes its parent's pointer on unchanged, matching how parent_3d() skips such nodes.
        children_parent = &spatial->_previous_global;
    }
    for (std::size_t i = 0; i < node.child_count(); ++i)
        _snapshot_node(*node.child(i), children_parent);
}

void SceneTree::_tick_node(Node& node, bool parent_always, double delta) {
    const bool always = runs_always(node, parent_always);
    if (!node.is_queued_for_deletion() && (!_paused || always)) node._physics_process(delta);
    // By index: a hook may add children, which then tick in the same pass.
    for (std::size_t i = 0; i < node.child_count(); ++i)
        _tick_node(*node.child(i), always, delta);
}

void SceneTree::_process_node(Node& node, bool parent_always, double delta) {
    const bool always = runs_always(node, parent_always);
    if (!node.is_queued_for_deletion() && (!_paused || always)) node._process(delta);
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        _process_node(*node.child(i), always, delta);
    }
}

void SceneTree::process_frame(double delta) {
    _process_node(*_root, false, delta);
    for (std::size_t i = 0; i < _frame_hooks.size(); ++i) {
        if (_frame_hooks[i].hook && (!_paused || _frame_hooks[i].always)) {
            _frame_hooks[i].hook(delta);
        }
    }
    // A call deferred by a timer still runs this frame, while one deferred by a task resumed below
    // waits for the next process_frame().
    _run_timers(delta);
    _run_deferred();
    _resume_waiters(_next_frame_waiters);
    _reap_tasks();
    ++_frames_run;
    _frame_rate.add_frame(delta);
}

void SceneTree::notify_frame_drawn() {
    _resume_waiters(_drawn_waiters);
    _reap_tasks();
}

void SceneTree::_queue_free(Node& node) {
    _free_queue.push_back(&node);
}

void SceneTree::flush_deleted() {
    // A freed node leaves the tree with its subtree, and every node that leaves the
    // tree drops out of this queue, so no entry is left dangling.
    while (!_free_queue.empty()) {
        Node* node = _free_queue.back();
        _free_queue.pop_back();
        // The returned owner is discarded, which destroys the node and its subtree here. A node
        // without a parent, such as the root, is merely dropped from the queue.
        if (Node* parent = node->parent()) parent->remove_child(*node);
    }
}

std::size_t SceneTree::add_frame_hook(std::function<void(double)> hook, bool always) {
    const std::size_t id = _next_frame_hook_id++;
    _frame_hooks.push_back({id, always, std::move(hook)});
    return id;
}

void SceneTree::remove_frame_hook(std::size_t id) {
    std::erase_if(_frame_hooks, [id](const FrameHook& hook) { return hook.id == id; });
}

SceneTree::TimerId SceneTree::create_timer(double seconds, bool process_always,
                                           std::function<void()> on_timeout) {
    const TimerId id = _next_timer_id++;
    _timers.push_back({id, seconds, process_always, std::move(on_timeout)});
    return id;
}

void SceneTree::cancel_timer(TimerId id) {
    for (Timer& timer : _timers) {
        // Only blanks the callback, so cancelling from inside a timeout does not shift the entries
        // _run_timers() is walking; that function erases them at its end.
        if (timer.id == id) timer.on_timeout = nullptr;
    }
}

bool SceneTree::timer_pending(TimerId id) const {
    return std::any_of(_timers.begin(), _timers.end(),
                       [id](const Timer& timer) { return timer.id == id && timer.on_timeout; });
}

void SceneTree::_run_timers(double delta) {
    // A timeout may create timers; those start counting on the next frame.
    const std::size_t count = _timers.size();
    for (std::size_t i = 0; i < count; ++i) {
        Timer& timer = _timers[i];
        if (!timer.on_timeout || (_paused && !timer.process_always)) continue;
        timer.time_left -= delta;
        // A little slack, so that 0.5 s at 60 frames a second fires on frame 30.
        if (timer.time_left > 1e-9) continue;
        // The callback is moved to a local because it may create timers, and growing the vector
        // would invalidate the timer reference and destroy the function while it runs. Clearing
        // the entry first also makes timer_pending() false during the call.
        std::function<void()> on_timeout = std::move(timer.on_timeout);
        timer.on_timeout = nullptr;
        on_timeout();
    }
    std::erase_if(_timers, [](const Timer& timer) { return !timer.on_timeout; });
}

void SceneTree::call_deferred(std::function<void()> call) {
    _deferred.push_back(std::move(call));
}

void SceneTree::_run_deferred() {
    // Calls deferred by a running call go to the other list and run in the next round of this
    // loop, still in the same frame. A call that defers itself every time would therefore keep the
    // loop from ending.
    while (!_deferred.empty()) {
        _deferred_running.swap(_deferred);
        for (auto& call : _deferred_running)
            call();
        _deferred_running.clear();
    }
}

void SceneTree::spawn(Task<> task) {
    _tasks.push_back(std::move(task));
    _tasks.back().start();
    // Collects a task that finished without waiting, rather than holding it until the next frame.
    _reap_tasks();
}

void SceneTree::_reap_tasks() {
    std::erase_if(_tasks, [](const Task<>& task) { return task.done(); });
}

void SceneTree::_resume_waiters(std::vector<FrameAwaiter*>& waiters) {
    // Waiters that register while these resume wait for the next round.
    _waiters_running.swap(waiters);
    for (FrameAwaiter* waiter : _waiters_running) {
        // Null marks an awaiter destroyed earlier in this round.
        if (!waiter) continue;
        const std::coroutine_handle<> handle = waiter->handle;
        // Cleared before resuming, since the awaiter may be destroyed during the resume and its
        // destructor takes a set handle to mean it is still listed.
        waiter->handle = {};
        handle.resume();
    }
    _waiters_running.clear();
}

void SceneTree::quit(int exit_code) {
    _quit_requested = true;
    _exit_code = exit_code;
}

void SceneTree::FrameAwaiter::await_suspend(std::coroutine_handle<> awaiting) {
    // The list stores the awaiter's address, which stays valid because co_await keeps the awaiter
    // in the suspended coroutine's frame.
    handle = awaiting;
    (kind == NEXT_FRAME ? tree._next_frame_waiters : tree._drawn_waiters).push_back(this);
}

SceneTree::FrameAwaiter::~FrameAwaiter() {
    if (!handle) return;
    // Destroyed while waiting (its task was destroyed): leave no dangling entry.
    for (auto* list : {&tree._next_frame_waiters, &tree._drawn_waiters, &tree._waiters_running}) {
        std::replace(list->begin(), list->end(), this, static_cast<FrameAwaiter*>(nullptr));
    }
    // Only these two lists can be compacted. _waiters_running may be in the middle of iteration,
    // so its null stays until the round ends.
    std::erase(tree._next_frame_waiters, nullptr);
    std::erase(tree._drawn_waiters, nullptr);
}

void SceneTree::TimerAwaiter::await_suspend(std::coroutine_handle<> awaiting) {
    id = tree.create_timer(seconds, process_always, [this, awaiting] {
        // Zeroed before resuming, because the awaiter may no longer exist once resume() returns.
        id = 0;
        awaiting.resume();
    });
}

SceneTree::TimerAwaiter::~TimerAwaiter() {
    // A nonzero id means the timer has not fired; cancelling drops a callback that holds this
    // awaiter and a handle to its coroutine.
    if (id != 0) tree.cancel_timer(id);
}
