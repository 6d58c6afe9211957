/*
 * Runs coroutines that can wait for one another on a single thread. Awaiting a Task records the
 * awaiting coroutine in the promise and switches to the task's own; when the body ends, the final
 * awaiter switches back, and the awaiter takes the result out of the promise. A Task owns its
 * coroutine frame, so it must live until the result has been read.
 */
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

// A C++20 coroutine that starts when awaited (or when handed to SceneTree::spawn)
// and resumes its awaiter when it finishes. Everything runs on the main thread;
// the loop resumes suspended tasks between frames.
template <typename T = void>
class Task;

namespace task_detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;

    // The body does not run at creation, so co_await can set the continuation before the first
    // statement executes.
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> done) noexcept {
            // Returning a handle switches coroutines without a nested resume(), so long chains do
            // not deepen the stack. A task run by start() has no continuation, and the noop handle
            // gives control back to whoever resumed it.
            if (auto next = done.promise().continuation) return next;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    // Suspending at the end keeps the frame, and the value in it, until the Task destroys it.
    FinalAwaiter final_suspend() noexcept { return {}; }
    // The project uses no exceptions; one escaping a coroutine is a bug.
    void unhandled_exception() noexcept { std::terminate(); }
};

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <typename U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

}  // namespace task_detail

template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = task_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) : _handle(handle) {}
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    bool valid() const { return static_cast<bool>(_handle); }
    bool done() const { return !_handle || _handle.done(); }
    // Runs the task up to its first suspension (used by SceneTree::spawn).
    void start() {
        if (_handle && !_handle.done()) _handle.resume();
    }

    // Needs an rvalue, so a named task is awaited through std::move. The awaiter only borrows the
    // handle; ownership stays with the Task.
    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle handle;
            bool await_ready() const noexcept { return !handle || handle.done(); }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
                // Must come before the return, which resumes the task: it may finish at once and
                // look for its continuation.
                handle.promise().continuation = awaiting;
                return handle;
            }
            T await_resume() {
                if constexpr (!std::is_void_v<T>) return std::move(*handle.promise().value);
            }
        };
        return Awaiter{_handle};
    }

private:
    void destroy() {
        // The member is emptied before the frame goes, so destructors run by destroy() find no
        // handle here.
        if (_handle) std::exchange(_handle, {}).destroy();
    }
    Handle _handle;
};

namespace task_detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace task_detail
