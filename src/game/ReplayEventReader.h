#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/ReplayEncoding.h"
#include "game/ReplayEvent.h"

// Decodes the event stream of a replay file, one event at a time, with the stream's
// rules checked as it goes: ticks from 1 to the run's last and never decreasing, at
// most one steering value per tick and after the tick's other events, steering values
// and changes finite and within the track, finite throw offsets on the track. The bytes must
// outlive the reader.
class ReplayEventReader {
public:
    ReplayEventReader(std::span<const std::uint8_t> bytes, std::uint32_t last_tick);

    // Whether an event is there to read; false at the end and once the stream is bad.
    bool has_event() const { return _has_event; }
    const ReplayEvent& event() const { return _event; }
    void advance();

    // Empty while the stream is good.
    const std::string& error() const { return _error; }

    // The whole stream read through: empty when good, else what is wrong.
    static std::string check(std::span<const std::uint8_t> bytes, std::uint32_t last_tick);

private:
    bool _read_varint(std::uint64_t& value);
    bool _read_bits(int bytes, std::uint64_t& bits);
    bool _read_record();
    bool _steer_by_known(std::uint64_t gap, std::uint64_t index);
    bool _steer_by(std::uint64_t gap, std::uint64_t change);
    bool _accept(ReplayEvent::Kind kind, std::uint64_t gap);
    bool _fail(const char* why);

    std::span<const std::uint8_t> _bytes;
    std::size_t _at = 0;
    std::uint32_t _last_tick;
    ReplayEvent _event;
    bool _has_event = false;
    bool _steered_this_tick = false;
    replay_encoding::KnownChanges _known;
    // The last change record, for a repeat that directly follows it.
    bool _repeatable = false;
    std::uint64_t _repeat_gap = 0;
    std::uint64_t _repeat_change = 0;
    std::uint64_t _repeats_left = 0;
    std::string _error;
};
