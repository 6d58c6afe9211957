#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/replays/ReplayCheck.h"

// Checks uploaded replays on a few workers of its own, each check in a child process,
// so that request threads only ever wait a bounded time for one: at most `workers`
// checks run at once and at most `queue` wait for a worker; more are turned away.
class ReplayChecker {
public:
    using Verdict = ReplayCheck::Verdict;
    // Runs on the worker once the verdict is in, before anyone waiting hears of it.
    using Settle = std::function<Verdict(Verdict)>;

    struct Options {
        std::filesystem::path program;  // zarvel-replay-check
        int workers = 2;
        int queue = 16;
        ReplayCheck::Budget budget;
    };

    explicit ReplayChecker(Options options);
    ~ReplayChecker();
    ReplayChecker(const ReplayChecker&) = delete;
    ReplayChecker& operator=(const ReplayChecker&) = delete;

    // False when started with no workers: replays are not checked at all.
    bool enabled() const { return !_workers.empty(); }
    // The settled verdict to come; nothing when the queue is full.
    std::optional<std::shared_future<Verdict>> submit(std::string replay, Settle settle);
    // Ends the running checks and drops the waiting ones (their verdicts: FAILED).
    void stop();

private:
    struct Job {
        std::string replay;
        Settle settle;
        std::promise<Verdict> verdict;
    };

    void _work();

    Options _options;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _waiting;
    std::atomic<bool> _stopping{false};
    std::vector<std::thread> _workers;
};
