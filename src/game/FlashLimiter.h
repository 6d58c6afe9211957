#pragma once

#include <functional>

// The one gate of every effect that flashes the screen or blinks: with reduced motion
// none does, and whatever the setting no two flashes start closer than MIN_GAP, so no
// second ever holds more than MAX_PER_SECOND of them, whichever effects they come from.
class FlashLimiter {
public:
    static constexpr int MAX_PER_SECOND = 3;
    // A little over a third of a second, so that rounding never lets a fourth in.
    static constexpr double MIN_GAP = 0.35;

    using Clock = std::function<double()>;

    // `reduced_motion` is read at each use, so the setting applies at once; `now` gives
    // the seconds of the one clock every effect is measured on.
    FlashLimiter(const bool& reduced_motion, Clock now)
        : _reduced_motion(reduced_motion), _now(std::move(now)) {}

    bool reduced_motion() const { return _reduced_motion; }
    // Whether a flash may start now; an allowed start is recorded, and other effects
    // that start at that same instant belong to it.
    bool allow_flash();

    // A glow that blinks at `hz` (a lit phase, then a dark one) through the limiter: each
    // lighting is a flash, so a blink faster than it allows, or one that meets another
    // flash, skips a beat and stays dark instead. With reduced motion it stays lit.
    class Blink {
    public:
        Blink(FlashLimiter& limiter, double hz) : _limiter(limiter), _half_period(0.5 / hz) {}
        // Whether the glow is lit now; asked once a tick or frame while it blinks.
        bool lit();
        // The next call lights the glow afresh (when the limiter allows), as a new blink.
        void restart();

    private:
        FlashLimiter& _limiter;
        double _half_period;
        bool _lit = false;
        bool _started = false;
        double _next_change = 0.0;
    };

private:
    const bool& _reduced_motion;
    Clock _now;
    bool _any = false;
    double _last_start = 0.0;
};
