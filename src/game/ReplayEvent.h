#pragma once

#include <cstdint>

// One thing a recorded run did at a tick (ticks count from 1, the run's first).
struct ReplayEvent {
    enum class Kind : std::uint8_t {
        // The steering target the ball read at this tick: the target as the ball left
        // it after the tick before, plus `steer`, bit for bit.
        STEER_BY,
        // The same, when no change adds up exactly: the target is `steer`.
        STEER_TO,
        // A shield thrown before this tick, at the lateral offset it flew toward.
        THROW,
        // The oldest unarmed thrown shield armed before this tick.
        ARM,
    };

    // Every writer keeps the steering target within this (MAX_STEER_OFFSET).
    static constexpr double STEER_LIMIT = 5.4;

    Kind kind = Kind::STEER_BY;
    std::uint32_t tick = 0;
    double steer = 0.0;         // STEER_BY, STEER_TO
    float throw_offset = 0.0f;  // THROW

    bool is_steering() const { return kind == Kind::STEER_BY || kind == Kind::STEER_TO; }
    bool operator==(const ReplayEvent&) const = default;
};
