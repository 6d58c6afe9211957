#pragma once

#include <cstdint>

// The building blocks of the replay event stream, shared by its writer and reader.
// Each record starts with a varint v:
//   v even:  the steering value of the next tick, changed by zigzag(v >> 1) steps;
//   v odd:   (v >> 1) & 3 is the record kind below and v >> 3 its argument.
namespace replay_encoding {

enum Record : unsigned {
    STEER_AFTER = 0,  // argument: ticks since the last event; then a zigzag varint delta
    REPEAT = 1,       // argument: how many more times the last steering record repeats
    THROW = 2,        // argument: ticks since the last event; then 4 bytes, the offset
    ARM = 3,          // argument: ticks since the last event
};

inline std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

inline std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

}  // namespace replay_encoding
