#include "game/ReplayEventReader.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "game/ReplayEncoding.h"

using namespace replay_encoding;

namespace {
// A thrown shield flies toward an offset within the steering limit; a little slack
// for the conversion to float.
constexpr float THROW_OFFSET_LIMIT = 5.5f;
}  // namespace

ReplayEventReader::ReplayEventReader(std::span<const std::uint8_t> bytes, std::uint32_t last_tick)
    : _bytes(bytes), _last_tick(last_tick) {
    _event.tick = 0;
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
    if (_repeats_left > 0) {
        --_repeats_left;
        _has_event = _steer(_repeat_gap, _repeat_delta);
        return;
    }
    if (_at >= _bytes.size()) return;
    _has_event = _read_record();
}

bool ReplayEventReader::_read_record() {
    std::uint64_t head = 0;
    if (!_read_varint(head)) return false;
    if ((head & 1) == 0) return _steer(1, unzigzag(head >> 1));
    const auto kind = static_cast<unsigned>((head >> 1) & 3);
    const std::uint64_t argument = head >> 3;
    if (kind == REPEAT) {
        if (!_repeatable || argument == 0) return _fail("a repeat without a steering record");
        _repeats_left = argument;
        _repeatable = false;
        advance();
        return _has_event;
    }
    _repeatable = false;
    if (kind == STEER_AFTER) {
        std::uint64_t delta = 0;
        if (!_read_varint(delta)) return false;
        return _steer(argument, unzigzag(delta));
    }
    if (kind == THROW) {
        if (_bytes.size() - _at < 4) return _fail("the stream ends inside a throw");
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(_bytes[_at++]) << (8 * i);
        _event.throw_offset = std::bit_cast<float>(bits);
        if (!std::isfinite(_event.throw_offset) ||
            std::abs(_event.throw_offset) > THROW_OFFSET_LIMIT) {
            return _fail("a throw toward an offset off the track");
        }
        return _accept(ReplayEvent::Kind::THROW, argument);
    }
    return _accept(ReplayEvent::Kind::ARM, argument);
}

bool ReplayEventReader::_steer(std::uint64_t gap, std::int64_t delta) {
    constexpr std::int64_t LIMIT = ReplayEvent::STEER_LIMIT;
    // Checked before adding, so no sum can overflow.
    if (delta < -2 * LIMIT || delta > 2 * LIMIT || std::abs(_event.steer + delta) > LIMIT) {
        return _fail("a steering value beyond the track's limit");
    }
    _event.steer = static_cast<std::int32_t>(_event.steer + delta);
    _repeat_gap = gap;
    _repeat_delta = delta;
    _repeatable = true;
    return _accept(ReplayEvent::Kind::STEER, gap);
}

bool ReplayEventReader::_accept(ReplayEvent::Kind kind, std::uint64_t gap) {
    if (gap > _last_tick - _event.tick) return _fail("an event after the run's last tick");
    if (gap > 0) _steered_this_tick = false;
    _event.tick += static_cast<std::uint32_t>(gap);
    _event.kind = kind;
    if (_event.tick == 0) return _fail("an event before the run's first tick");
    if (_steered_this_tick) return _fail("an event after the steering value of its tick");
    if (kind == ReplayEvent::Kind::STEER) _steered_this_tick = true;
    return true;
}

bool ReplayEventReader::_read_varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (_at >= _bytes.size()) return _fail("the stream ends inside a record");
        const std::uint8_t byte = _bytes[_at++];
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
