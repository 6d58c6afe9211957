#pragma once

#include <cstdint>

// One thing a recorded run did at a tick (ticks count from 1, the run's first).
struct ReplayEvent {
    enum class Kind : std::uint8_t {
        // The steering target the ball read at this tick, in steps of STEERING_STEP.
        STEER,
        // A shield thrown before this tick, at the lateral offset it flew toward.
        THROW,
        // The oldest unarmed thrown shield armed before this tick.
        ARM,
    };

    // One step of the steering grid, in world units.
    static constexpr double STEERING_STEP = 1.0 / 2048.0;
    // The largest steering value, in steps: the grid point nearest the limit within it.
    static constexpr std::int32_t STEER_LIMIT = 11059;  // 5.3999 of MAX_STEER_OFFSET 5.4

    Kind kind = Kind::STEER;
    std::uint32_t tick = 0;
    std::int32_t steer = 0;     // STEER
    float throw_offset = 0.0f;  // THROW

    bool operator==(const ReplayEvent&) const = default;
};
