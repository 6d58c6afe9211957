/*
 * Runs replay checks on a fixed set of threads, each taking the oldest job from a shared queue.
 * submit() queues a job and returns a future; the worker runs the check, passes the verdict
 * through the job's settle callback and fulfils the promise with the result. _mutex guards the
 * queue, and _stopping also serves as the cancel flag of running checks.
 */
#include "server/replays/ReplayChecker.h"

ReplayChecker::ReplayChecker(Options options) : _options(std::move(options)) {
    for (int index = 0; index < _options.workers; ++index)
        _workers.emplace_back([this] { _work(); });
}

ReplayChecker::~ReplayChecker() {
    stop();
}

std::optional<std::shared_future<ReplayChecker::Verdict>> ReplayChecker::submit(std::string replay,
                                                                                Settle settle) {
    const std::lock_guard lock(_mutex);
    if (_stopping || !enabled() || _waiting.size() >= std::size_t(_options.queue))
        return std::nullopt;
    Job& job = _waiting.emplace_back(Job{std::move(replay), std::move(settle), {}});
    std::shared_future<Verdict> verdict = job.verdict.get_future().share();
    _wake.notify_one();
    return verdict;
}

void ReplayChecker::stop() {
    {
        const std::lock_guard lock(_mutex);
        // A later call, such as the destructor's after an explicit stop(), ends here, so no thread
        // is joined twice.
        if (_stopping) return;
        _stopping = true;
        // Waiters get a FAILED verdict this way, not a broken_promise exception.
        for (Job& job : _waiting)
            job.verdict.set_value(Verdict{Verdict::Outcome::FAILED, 0, 0, "the server stopped"});
        _waiting.clear();
    }
    _wake.notify_all();
    for (std::thread& worker : _workers)
        worker.join();
}

void ReplayChecker::_work() {
    for (;;) {
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [this] { return _stopping || !_waiting.empty(); });
        if (_stopping) return;
        Job job = std::move(_waiting.front());
        _waiting.pop_front();
        lock.unlock();
        Verdict verdict =
            ReplayCheck::run(_options.program, job.replay, _options.budget, _stopping);
        job.replay = {};
        job.verdict.set_value(job.settle(std::move(verdict)));
    }
}
