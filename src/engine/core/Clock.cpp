/*
 * Reads seconds from the simulated counter or a steady clock, depending on mode.
 */
#include "engine/core/Clock.h"

Clock::Clock(Mode mode) : _mode(mode), _start(std::chrono::steady_clock::now()) {}

double Clock::now() const {
    if (_mode == Mode::SIMULATED) return _simulated;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
}
