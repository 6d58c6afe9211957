#pragma once

#include <cstdint>
#include <functional>

// The daily track: one seed per UTC date, the same for every player and every process
// on that date, another on the next. Dates are written as the number YYYYMMDD.
class DailySeed {
public:
    // Seconds since the Unix epoch.
    using UnixClock = std::function<std::int64_t()>;

    static std::int64_t system_unix_time();

    explicit DailySeed(UnixClock clock = system_unix_time) : _clock(std::move(clock)) {}

    // Today's date and seed, by the clock given.
    std::uint32_t date() const { return date_of(_clock()); }
    std::uint64_t seed() const { return seed_for(date()); }

    // The UTC date of a moment, as YYYYMMDD.
    static std::uint32_t date_of(std::int64_t unix_seconds);
    // Derived from the date alone, through SHA-256, so it needs no shared state.
    static std::uint64_t seed_for(std::uint32_t date);

private:
    UnixClock _clock;
};
