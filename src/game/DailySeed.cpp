/*
 * Turns a moment into a UTC date number, and that date into a 64-bit seed by hashing a fixed text
 * that contains it.
 */
#include "game/DailySeed.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/platform/Sha256.h"

std::int64_t DailySeed::system_unix_time() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

std::uint32_t DailySeed::date_of(std::int64_t unix_seconds) {
    using namespace std::chrono;
    // Floor, not truncation: a moment before 1970 still falls on its own day.
    const sys_days day = floor<days>(sys_seconds(seconds(unix_seconds)));
    const year_month_day date(day);
    // Packs the date into decimal digits: 7 March 2024 gives 2024 * 10000 + 3 * 100 + 7 =
    // 20240307.
    return static_cast<std::uint32_t>(static_cast<int>(date.year()) * 10000 +
                                      static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
                                      static_cast<int>(static_cast<unsigned>(date.day())));
}

std::uint64_t DailySeed::seed_for(std::uint32_t date) {
    char text[48];
    std::snprintf(text, sizeof text, "zarvel daily track %08u", static_cast<unsigned>(date));
    // Sixteen hex digits fill 64 bits exactly; a shorter digest makes the date itself the seed.
    const std::string digest = Sha256::hex_digest(text);
    // The first 64 bits of the digest.
    return digest.size() >= 16 ? std::stoull(digest.substr(0, 16), nullptr, 16) : date;
}
