/*
 * Packs a run's events into records, timing each event by its distance in ticks from the one
 * before. Equal changes in a row are only counted and come out as one REPEAT when another event
 * follows or finish() is called, so that count is flushed before any new record.
 */
#include "game/ReplayEventWriter.h"

#include <bit>
#include <cstdlib>

using namespace replay_encoding;

namespace {
std::uint64_t bits_of(double value) {
    return std::bit_cast<std::uint64_t>(value);
}
}  // namespace

ReplayEventWriter::ReplayEventWriter(std::size_t capacity) {
    _bytes.reserve(capacity);
}

// The known changes must go too, since a reader starts with none. The last gap and change may
// stay: they are not looked at while _change_last is false.
void ReplayEventWriter::clear() {
    _bytes.clear();
    _tick = 0;
    _known = {};
    _change_last = false;
    _repeats = 0;
}

void ReplayEventWriter::steer(std::uint32_t tick, double base, double value) {
    const double change = value - base;
    // A change that does not add up to the value bit for bit cannot stand for it.
    if (bits_of(base + change) == bits_of(value)) {
        steer_by(tick, change);
    } else {
        // From 0.0 to -0.0, for example, the change is -0.0, but 0.0 + -0.0 is 0.0, whose bits
        // differ.
        steer_to(tick, value);
    }
}

void ReplayEventWriter::steer_to(std::uint32_t tick, double value) {
    _flush_repeats();
    _put_record(TO, tick - _tick);
    _put_bits(bits_of(value), 8);
    _tick = tick;
    _change_last = false;
}

void ReplayEventWriter::steer_by(std::uint32_t tick, double change_value) {
    const std::uint32_t gap = tick - _tick;
    _tick = tick;
    const std::uint64_t change = bits_of(change_value);
    // With the event before at tick 4, a new change at ticks 5 to 8 becomes one BY record, head 11
    // and 8 bytes, then a count of 3, later written as the single byte 29.
    if (_change_last && gap == _last_gap && change == _last_change) {
        ++_repeats;
        return;
    }
    _flush_repeats();
    // Nearer than this, the difference takes fewer bytes than the change itself.
    constexpr std::int64_t NEAR = std::int64_t{1} << 40;
    const std::size_t index = _known.find(change);
    const auto [near, difference] = _known.nearest(change);
    if (index < _known.count && gap == 1) {
        _put_record(BY_KNOWN_NEXT, index);
    } else if (index < _known.count) {
        _put_record(BY_KNOWN, gap);
        _put_varint(index);
    } else if (near < _known.count && std::abs(difference) < NEAR) {
        // The index takes one byte and a difference below 2^40 zigzags to at most 41 bits, six
        // bytes: seven at most, against eight for the whole pattern.
        _put_record(BY_NEAR, gap);
        _put_varint(near);
        _put_varint(zigzag(difference));
    } else {
        _put_record(BY, gap);
        _put_bits(change, 8);
    }
    // Done after the index is looked up, because the reader resolves it in the list as it stood
    // before the move.
    _known.use(index, change);
    _change_last = true;
    _last_gap = gap;
    _last_change = change;
}

void ReplayEventWriter::throw_shield(std::uint32_t tick, float offset) {
    _flush_repeats();
    _put_record(THROW, tick - _tick);
    _put_bits(std::bit_cast<std::uint32_t>(offset), 4);
    _tick = tick;
    _change_last = false;
}

void ReplayEventWriter::arm(std::uint32_t tick) {
    _flush_repeats();
    _put_record(ARM, tick - _tick);
    _tick = tick;
    _change_last = false;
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

void ReplayEventWriter::_put_record(Record kind, std::uint64_t argument) {
    _put_varint((argument << 3) | kind);
}

void ReplayEventWriter::_put_varint(std::uint64_t value) {
    while (value >= 0x80) {
        _bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    _bytes.push_back(static_cast<std::uint8_t>(value));
}

void ReplayEventWriter::_put_bits(std::uint64_t bits, int bytes) {
    for (int i = 0; i < bytes; ++i)
        _bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}
