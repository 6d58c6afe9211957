#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/ReplayEvent.h"

// Encodes a run's events as they happen, tick by tick, into the compact form of a
// replay file (docs/replays.md): steering as deltas on the grid, runs of equal steps
// folded into one record. Appends to a buffer reserved up front, so a run of normal
// length allocates nothing after the start.
class ReplayEventWriter {
public:
    // About half an hour of a new steering value on every tick.
    static constexpr std::size_t DEFAULT_CAPACITY = 256 * 1024;

    explicit ReplayEventWriter(std::size_t capacity = DEFAULT_CAPACITY);

    // Starts an empty stream; the buffer keeps its capacity.
    void clear();

    // Events come in tick order; within a tick throws and arms come before the steering
    // value, and there is at most one steering value per tick.
    void steer(std::uint32_t tick, std::int32_t steps);
    void throw_shield(std::uint32_t tick, float offset);
    void arm(std::uint32_t tick);

    // The encoded stream, with any folded run written out.
    const std::vector<std::uint8_t>& finish();

private:
    void _flush_repeats();
    void _put_varint(std::uint64_t value);
    void _put_record(unsigned kind, std::uint64_t argument);

    std::vector<std::uint8_t> _bytes;
    std::uint32_t _tick = 0;
    std::int32_t _steps = 0;
    // The last steering record, while nothing else has come after it.
    bool _steer_last = false;
    std::uint32_t _last_gap = 0;
    std::int64_t _last_delta = 0;
    std::uint64_t _repeats = 0;
};
