#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/ReplayEncoding.h"
#include "game/ReplayEvent.h"

// Encodes a run's events as they happen, tick by tick, into the compact form of a
// replay file (docs/replays.md). Steering stays exact: a held key makes the same change
// on every tick and folds into one record, and a drag's few changes come back from the
// known ones in a byte. Appends to a buffer reserved up front, so a run of normal length
// allocates nothing after the start.
class ReplayEventWriter {
public:
    // Well over half an hour of a new steering value on every tick.
    static constexpr std::size_t DEFAULT_CAPACITY = 256 * 1024;

    explicit ReplayEventWriter(std::size_t capacity = DEFAULT_CAPACITY);

    // Starts an empty stream; the buffer keeps its capacity.
    void clear();

    // Events come in tick order; within a tick throws and arms come before the steering
    // value, and there is at most one steering value per tick. The steering target is
    // `value`, where the ball had left it at `base`.
    void steer(std::uint32_t tick, double base, double value);
    // The two ways a steering value is written: as a change from where the ball had
    // left the target, or as the value itself.
    void steer_by(std::uint32_t tick, double change);
    void steer_to(std::uint32_t tick, double value);
    void throw_shield(std::uint32_t tick, float offset);
    void arm(std::uint32_t tick);

    // The encoded stream, with any folded run written out.
    const std::vector<std::uint8_t>& finish();

private:
    void _flush_repeats();
    void _put_varint(std::uint64_t value);
    void _put_record(replay_encoding::Record kind, std::uint64_t argument);
    void _put_bits(std::uint64_t bits, int bytes);

    std::vector<std::uint8_t> _bytes;
    std::uint32_t _tick = 0;
    replay_encoding::KnownChanges _known;
    // The last change record, while nothing else has come after it.
    bool _change_last = false;
    std::uint32_t _last_gap = 0;
    std::uint64_t _last_change = 0;
    std::uint64_t _repeats = 0;
};
