#include "game/FlashLimiter.h"

bool FlashLimiter::allow_flash(double now) {
    if (_reduced_motion) return false;
    if (_any && now - _last_start < MIN_GAP) return false;
    _any = true;
    _last_start = now;
    return true;
}

bool FlashLimiter::Blink::lit(double now) {
    if (_limiter.reduced_motion()) {
        _lit = true;
        _next_change = now + _half_period;
        return true;
    }
    if (_started && now < _next_change) return _lit;
    _started = true;
    if (_lit) {
        _lit = false;
        _next_change = now + _half_period;
    } else if (_limiter.allow_flash(now)) {
        _lit = true;
        _next_change = now + _half_period;
    }
    // Refused, the glow stays dark and asks again at the next call.
    return _lit;
}

void FlashLimiter::Blink::restart() {
    _started = false;
    _lit = false;
}
