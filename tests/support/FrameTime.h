#pragma once

#include <sys/resource.h>

#include <chrono>
#include <ctime>

// One frame as the main thread lived it: its length on the wall clock, the time the
// thread itself ran, and whether the system gave the processor to another thread
// meanwhile. A frame that waits (on the network, a lock, a file) is long on the wall
// clock; one that works long is long in its own time. A preempted frame is judged by
// its own time only, so that a loaded machine cannot make a frame look stalled.
struct FrameTime {
    double wall_ms = 0.0;
    double cpu_ms = 0.0;
    bool preempted = false;

    double judged_ms() const { return preempted ? cpu_ms : wall_ms; }

    template <typename Run>
    static FrameTime of(Run&& run) {
        const long switches = involuntary_switches();
        const double cpu = thread_cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        run();
        FrameTime frame;
        frame.wall_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        frame.cpu_ms = thread_cpu_ms() - cpu;
        frame.preempted = involuntary_switches() != switches;
        return frame;
    }

private:
    static double thread_cpu_ms() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    static long involuntary_switches() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nivcsw;
    }
};
