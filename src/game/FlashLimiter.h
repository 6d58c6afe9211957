#pragma once

// The one gate of every effect that flashes the screen or blinks: with reduced motion
// none does, and whatever the setting no two flashes start closer than MIN_GAP, so no
// second ever holds more than MAX_PER_SECOND of them. Times are seconds of game time.
class FlashLimiter {
public:
    static constexpr int MAX_PER_SECOND = 3;
    // A little over a third of a second, so that rounding never lets a fourth in.
    static constexpr double MIN_GAP = 0.35;

    // `reduced_motion` is read at each use; the setting applies at once.
    explicit FlashLimiter(const bool& reduced_motion) : _reduced_motion(reduced_motion) {}

    bool reduced_motion() const { return _reduced_motion; }
    // Whether a flash may start at `now`; an allowed start is recorded.
    bool allow_flash(double now);

    // A glow that blinks at `hz` (a lit phase, then a dark one) through the limiter: each
    // lighting is a flash, so a blink faster than it allows, or one that meets another
    // flash, skips a beat instead. With reduced motion the glow stays lit.
    class Blink {
    public:
        Blink(FlashLimiter& limiter, double hz) : _limiter(limiter), _half_period(0.5 / hz) {}
        // Whether the glow is lit at `now`; call it once a frame or tick while it blinks.
        bool lit(double now);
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
    bool _any = false;
    double _last_start = 0.0;
};
