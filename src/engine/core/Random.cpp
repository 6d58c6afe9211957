/*
 * Draws unbiased integers from an inclusive range and picks seeds per stream, either from the
 * clock or from one override shared by the whole process.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <optional>

namespace {
std::optional<std::uint64_t>& seed_override() {
    static std::optional<std::uint64_t> value;
    return value;
}
}  // namespace

std::int64_t Random::randi_range(std::int64_t from, std::int64_t to) {
    if (to <= from) return from;
    // The + 1 makes both ends reachable: 1 to 6 gives span 6, and draw % 6 adds 0 to 5.
    const std::uint64_t span = static_cast<std::uint64_t>(to - from) + 1;
    // Reject the top sliver so every value is equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw = next_u64();
    // Rejected draws count in draws() too, so restore() still lands on the right state.
    while (draw >= limit)
        draw = next_u64();
    return from + static_cast<std::int64_t>(draw % span);
}

std::uint64_t Random::clock_seed(std::uint64_t stream) {
    const std::uint64_t offset = stream * 0x9E3779B97F4A7C15ull;
    if (seed_override()) return *seed_override() + offset;
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(now) ^ offset;
}

void Random::set_seed_override(std::uint64_t seed) {
    seed_override() = seed;
}
