/*
 * Decodes the event stream one record at a time into a single current event. advance() either
 * replays a folded change or hands the next record to _read_record, and events of both kinds pass
 * through _accept, the one place where the tick moves forward and the order is checked. The list
 * of known changes is not in the stream: it is rebuilt by the same steps the writer took, so both
 * sides must update it alike. The first error sticks, leaves no event and ends decoding.
 */
#include "game/ReplayEventReader.h"

#include <bit>
#include <cmath>
#include <utility>

using namespace replay_encoding;

namespace {
// A thrown shield flies toward an offset within the steering limit; a little slack
// for the conversion to float.
constexpr float THROW_OFFSET_LIMIT = 5.5f;
}  // namespace

// Decodes the first event at once, so has_event() and event() can be used before any advance().
ReplayEventReader::ReplayEventReader(std::span<const std::uint8_t> bytes, std::uint32_t last_tick)
    : _bytes(bytes), _last_tick(last_tick) {
    advance();
}

std::string ReplayEventReader::check(std::span<const std::uint8_t> bytes, std::uint32_t last_tick) {
    ReplayEventReader reader(bytes, last_tick);
    while (reader.has_event())
        reader.advance();
    return reader.error();
}

void ReplayEventReader::advance() {
    _has_event = false;
    if (!_error.empty()) return;
    // Folded repeats come before the next record. They do not touch the known changes, just as the
    // writer leaves the list alone when it folds.
    if (_repeats_left > 0) {
        --_repeats_left;
        _has_event = _steer_by(_repeat_gap, _repeat_change);
        return;
    }
    // Running out between records is the normal end and sets no error.
    if (_at >= _bytes.size()) return;
    _has_event = _read_record();
}

bool ReplayEventReader::_read_record() {
    std::uint64_t head = 0;
    if (!_read_varint(head)) return false;
    const auto kind = static_cast<unsigned>(head & 7);
    const std::uint64_t argument = head >> 3;
    // Cleared for each record and set again only by _steer_by, so a throw, an arming or a steering
    // value written whole rules out a REPEAT right after it.
    const bool repeatable = std::exchange(_repeatable, false);
    std::uint64_t index = argument;
    std::uint64_t bits = 0;
    switch (kind) {
        case BY_KNOWN_NEXT:
            // The argument is the index here and the gap is fixed at 1: a head of 16 has kind 0
            // and argument 2, the third known change on the next tick.
            return _steer_by_known(1, index);
        case BY_KNOWN:
            return _read_varint(index) && _steer_by_known(argument, index);
        case BY_NEAR: {
            std::uint64_t difference = 0;
            if (!_read_varint(index) || !_read_varint(difference)) return false;
            if (index >= _known.count) return _fail("a change it does not know");
            const std::uint64_t change = _known.changes[index] + unzigzag(difference);
            // Bit patterns count within one sign; a difference that leaves it is no change.
            if ((change >> 63) != (_known.changes[index] >> 63))
                return _fail("a change it does not know");
            // Passing count as the index marks the change as new.
            _known.use(_known.count, change);
            return _steer_by(argument, change);
        }
        case BY:
            if (!_read_bits(8, bits)) return false;
            _known.use(_known.count, bits);
            return _steer_by(argument, bits);
        case TO: {
            if (!_read_bits(8, bits)) return false;
            const double value = std::bit_cast<double>(bits);
            if (!std::isfinite(value) || std::abs(value) > ReplayEvent::STEER_LIMIT) {
                return _fail("a steering value beyond the track's limit");
            }
            _event.steer = value;
            return _accept(ReplayEvent::Kind::STEER_TO, argument);
        }
        case REPEAT:
            if (!repeatable || argument == 0) return _fail("a repeat without a change before it");
            _repeats_left = argument;
            // Takes the repeat branch, since _repeats_left is now above zero. A huge count needs
            // no limit here: each repeat goes through _accept, which fails past the last tick or
            // on a second steering value in one tick.
            advance();
            return _has_event;
        case THROW:
            if (!_read_bits(4, bits)) return false;
            _event.throw_offset = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            if (!std::isfinite(_event.throw_offset) ||
                std::abs(_event.throw_offset) > THROW_OFFSET_LIMIT) {
                return _fail("a throw toward an offset off the track");
            }
            return _accept(ReplayEvent::Kind::THROW, argument);
        default:
            return _accept(ReplayEvent::Kind::ARM, argument);
    }
}

bool ReplayEventReader::_steer_by_known(std::uint64_t gap, std::uint64_t index) {
    if (index >= _known.count) return _fail("a change it does not know");
    const std::uint64_t change = _known.changes[index];
    _known.use(index, change);
    return _steer_by(gap, change);
}

bool ReplayEventReader::_steer_by(std::uint64_t gap, std::uint64_t change) {
    // No change within the track moves the target further than across it.
    const double value = std::bit_cast<double>(change);
    if (!std::isfinite(value) || std::abs(value) > 2 * ReplayEvent::STEER_LIMIT) {
        return _fail("a steering change beyond the track's width");
    }
    _event.steer = value;
    if (!_accept(ReplayEvent::Kind::STEER_BY, gap)) return false;
    _repeatable = true;
    _repeat_gap = gap;
    _repeat_change = change;
    return true;
}

bool ReplayEventReader::_accept(ReplayEvent::Kind kind, std::uint64_t gap) {
    // The tick so far never exceeds _last_tick, so the subtraction cannot wrap, and comparing
    // before adding keeps a 64-bit gap from overflowing. With a last tick of 100 and 90 reached, a
    // gap of 10 passes and 11 fails.
    if (gap > _last_tick - _event.tick) return _fail("an event after the run's last tick");
    if (gap > 0) _steered_this_tick = false;
    _event.tick += static_cast<std::uint32_t>(gap);
    _event.kind = kind;
    if (_event.tick == 0) return _fail("an event before the run's first tick");
    if (_steered_this_tick) return _fail("an event after the steering value of its tick");
    if (kind == ReplayEvent::Kind::STEER_BY || kind == ReplayEvent::Kind::STEER_TO) {
        _steered_this_tick = true;
    }
    return true;
}

bool ReplayEventReader::_read_bits(int bytes, std::uint64_t& bits) {
    if (_bytes.size() - _at < static_cast<std::size_t>(bytes)) {
        return _fail("the stream ends inside a record");
    }
    bits = 0;
    for (int i = 0; i < bytes; ++i)
        bits |= static_cast<std::uint64_t>(_bytes[_at++]) << (8 * i);
    return true;
}

bool ReplayEventReader::_read_varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (_at >= _bytes.size()) return _fail("the stream ends inside a record");
        const std::uint8_t byte = _bytes[_at++];
        // The tenth byte has room for just bit 63, so it may be 0 or 1. A shorter number, AC 02,
        // gives 44 + (2 << 7) = 300.
        if (shift == 63 && byte > 1) return _fail("a number too large");
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return _fail("a number too large");
}

bool ReplayEventReader::_fail(const char* why) {
    if (_error.empty()) _error = why;
    _has_event = false;
    return false;
}
