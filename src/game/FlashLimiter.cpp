#include "game/FlashLimiter.h"

bool FlashLimiter::allow_flash() {
    if (_reduced_motion) return false;
    const double now = _now();
    // Effects that start at the same instant (a death's flash and burst) are one flash.
    if (_any && now != _last_start && now - _last_start < MIN_GAP) return false;
    _any = true;
    _last_start = now;
    return true;
}

bool FlashLimiter::Blink::lit() {
    const double now = _limiter._now();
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
    } else if (_limiter.allow_flash()) {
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
