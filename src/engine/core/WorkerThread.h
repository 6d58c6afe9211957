#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

// One job on a thread of its own, whose result passes to the owner only through
// wait_to_finish: the job shares nothing else, so no lock is needed. The destructor
// waits for a job that is still running.
template <typename Result>
class WorkerThread {
public:
    // Starts a thread that runs the body; the default is std::thread. Tests pass one
    // that fails or delays.
    using Launcher = std::function<std::thread(std::function<void()> body)>;

    WorkerThread() = default;
    ~WorkerThread() {
        if (_thread.joinable()) _thread.join();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // False, leaving nothing started, when a job is already there or no thread can be
    // made.
    bool start(std::function<Result()> job, const Launcher& launch = {}) {
        if (_thread.joinable()) return false;
        _running.store(true, std::memory_order_relaxed);
        auto body = [this, job = std::move(job)] {
            _result.emplace(job());
            _running.store(false, std::memory_order_release);
        };
        try {
            _thread = launch ? launch(std::move(body)) : std::thread(std::move(body));
        } catch (const std::system_error&) {
            _running.store(false, std::memory_order_relaxed);
            return false;
        }
        if (!_thread.joinable()) {
            _running.store(false, std::memory_order_relaxed);
            return false;
        }
        return true;
    }

    // Started and not yet joined.
    bool is_started() const { return _thread.joinable(); }
    bool is_alive() const { return is_started() && _running.load(std::memory_order_acquire); }

    // Joins the thread and hands over the job's result; empty when nothing was started.
    std::optional<Result> wait_to_finish() {
        if (!_thread.joinable()) return std::nullopt;
        _thread.join();
        return std::exchange(_result, std::nullopt);
    }

private:
    std::thread _thread;
    std::atomic<bool> _running{false};
    std::optional<Result> _result;
};
