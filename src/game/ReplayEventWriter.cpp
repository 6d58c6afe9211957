#include "game/ReplayEventWriter.h"

#include <bit>

#include "game/ReplayEncoding.h"

using namespace replay_encoding;

ReplayEventWriter::ReplayEventWriter(std::size_t capacity) {
    _bytes.reserve(capacity);
}

void ReplayEventWriter::clear() {
    _bytes.clear();
    _tick = 0;
    _steps = 0;
    _steer_last = false;
    _repeats = 0;
}

void ReplayEventWriter::steer(std::uint32_t tick, std::int32_t steps) {
    const std::uint32_t gap = tick - _tick;
    const std::int64_t delta = static_cast<std::int64_t>(steps) - _steps;
    _tick = tick;
    _steps = steps;
    if (_steer_last && gap == _last_gap && delta == _last_delta) {
        ++_repeats;
        return;
    }
    _flush_repeats();
    if (gap == 1) {
        _put_varint(zigzag(delta) << 1);
    } else {
        _put_record(STEER_AFTER, gap);
        _put_varint(zigzag(delta));
    }
    _steer_last = true;
    _last_gap = gap;
    _last_delta = delta;
}

void ReplayEventWriter::throw_shield(std::uint32_t tick, float offset) {
    _flush_repeats();
    _put_record(THROW, tick - _tick);
    const auto bits = std::bit_cast<std::uint32_t>(offset);
    for (int shift = 0; shift < 32; shift += 8)
        _bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    _tick = tick;
    _steer_last = false;
}

void ReplayEventWriter::arm(std::uint32_t tick) {
    _flush_repeats();
    _put_record(ARM, tick - _tick);
    _tick = tick;
    _steer_last = false;
}

const std::vector<std::uint8_t>& ReplayEventWriter::finish() {
    _flush_repeats();
    return _bytes;
}

void ReplayEventWriter::_flush_repeats() {
    if (_repeats == 0) return;
    _put_record(REPEAT, _repeats);
    _repeats = 0;
}

void ReplayEventWriter::_put_record(unsigned kind, std::uint64_t argument) {
    _put_varint((argument << 3) | (kind << 1) | 1u);
}

void ReplayEventWriter::_put_varint(std::uint64_t value) {
    while (value >= 0x80) {
        _bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    _bytes.push_back(static_cast<std::uint8_t>(value));
}
