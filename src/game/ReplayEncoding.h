#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

// The building blocks of the replay event stream, shared by its writer and reader.
// Each record starts with a varint v: v & 7 is the record kind below, v >> 3 its
// argument. A steering record carries the change from the target as the ball left it
// after the tick before (so the ball's own adjustments cost nothing), exact to the
// bit; the last DELTAS changes are kept, most recent first, so that a change met again
// takes a byte and one close to a known one takes a few.
namespace replay_encoding {

constexpr std::size_t DELTAS = 16;

enum Record : unsigned {
    BY_KNOWN_NEXT = 0,  // argument: which known change; on the next tick
    BY_KNOWN = 1,       // argument: ticks since the last event; then the index
    BY_NEAR = 2,        // argument: ticks; then the index of a known change and the zigzag
                        // varint of the new one's bit pattern minus the known one's
    BY = 3,             // argument: ticks; then 8 bytes, a new change
    TO = 4,             // argument: ticks; then 8 bytes, the value
    REPEAT = 5,         // argument: how many more times the last change record repeats
    THROW = 6,          // argument: ticks; then 4 bytes, the offset
    ARM = 7,            // argument: ticks
};

// The known changes as bit patterns, most recent first.
struct KnownChanges {
    std::array<std::uint64_t, DELTAS> changes{};
    std::size_t count = 0;

    // Where the change stands, or `count` when it is not known.
    std::size_t find(std::uint64_t change) const {
        for (std::size_t i = 0; i < count; ++i) {
            if (changes[i] == change) return i;
        }
        return count;
    }
    // The known change of the same sign closest to it, as (index, its bit pattern minus
    // the known one's), or `count` when none has its sign. Within one sign the bit
    // patterns of doubles count in steps of one unit in the last place.
    std::pair<std::size_t, std::int64_t> nearest(std::uint64_t change) const {
        std::pair<std::size_t, std::int64_t> best{count, 0};
        for (std::size_t i = 0; i < count; ++i) {
            if ((changes[i] >> 63) != (change >> 63)) continue;
            const auto gap =
                static_cast<std::int64_t>(change) - static_cast<std::int64_t>(changes[i]);
            if (best.first == count || std::abs(gap) < std::abs(best.second)) best = {i, gap};
        }
        return best;
    }
    // The change was used: it moves to the front, the others make room, and a new one
    // pushes the oldest out when all are taken.
    void use(std::size_t index, std::uint64_t change) {
        const bool known = index < count;
        const std::size_t last = known ? index : std::min(count, DELTAS - 1);
        for (std::size_t i = last; i > 0; --i)
            changes[i] = changes[i - 1];
        changes[0] = change;
        if (!known && count < DELTAS) ++count;
    }
};

inline std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

inline std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

}  // namespace replay_encoding
