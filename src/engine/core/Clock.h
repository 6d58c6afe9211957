#pragma once

#include <chrono>
#include <cstdint>

// The game's clock. Windowed runs follow the real clock; headless runs advance it
// by exactly one tick per loop iteration, so every timer, tween and millisecond
// reading follows simulated time.
class Clock {
public:
    enum class Mode { REAL, SIMULATED };

    explicit Clock(Mode mode = Mode::REAL);

    Mode mode() const { return _mode; }
    // Seconds since start.
    double now() const;
    std::uint64_t ticks_msec() const { return static_cast<std::uint64_t>(now() * 1000.0); }
    // Only for the simulated clock.
    void advance(double seconds) { _simulated += seconds; }

private:
    Mode _mode;
    std::chrono::steady_clock::time_point _start;
    double _simulated = 0.0;
};
