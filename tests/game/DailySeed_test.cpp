/*
 * Checks that the daily seed follows the calendar date in UTC: the same all day, different the
 * next day, and unmoved by the local time zone. The clock is a function passed in that returns
 * Unix seconds, so the tests choose the moment.
 */
#include "game/DailySeed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <set>
#include <string>

#include "support/TempDir.h"

namespace {

struct DateCase {
    std::string name;
    std::int64_t unix_seconds;
    // Year, month and day packed as decimal digits: 7 July 2026 is 20260707.
    std::uint32_t date;
};

void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.name;
}

class UtcDate : public ::testing::TestWithParam<DateCase> {};

// The clock captures its moment by value, so it outlives this call.
DailySeed at(std::int64_t unix_seconds) {
    return DailySeed([unix_seconds] { return unix_seconds; });
}

}  // namespace

TEST_P(UtcDate, IsTheCalendarDateInUtc) {
    EXPECT_EQ(at(GetParam().unix_seconds).date(), GetParam().date);
}

// One second before the epoch has to round down to day -1. Plain integer division of -1 by 86400
// gives 0, which would be 1 January 1970.
INSTANTIATE_TEST_SUITE_P(Moments, UtcDate,
                         ::testing::Values(DateCase{"Epoch", 0, 19700101},
                                           DateCase{"LastSecondBeforeTheEpoch", -1, 19691231},
                                           DateCase{"FirstSecondOfADay", 1783382400, 20260707},
                                           DateCase{"LastSecondOfADay", 1783468799, 20260707},
                                           DateCase{"LeapDay", 1709208000, 20240229},
                                           DateCase{"LastSecondOfAYear", 1704067199, 20231231},
                                           DateCase{"FirstSecondOfAYear", 1704067200, 20240101}),
                         [](const auto& info) { return info.param.name; });

TEST(DailySeed, OneSeedForAWholeUtcDayAndAnotherTheNextDay) {
    const std::uint64_t morning = at(1783382400).seed();  // 2026-07-07 00:00:00 UTC
    EXPECT_EQ(at(1783382400 + 12 * 3600).seed(), morning);
    EXPECT_EQ(at(1783468799).seed(), morning);  // 23:59:59 the same day
    EXPECT_NE(at(1783468800).seed(), morning);  // 2026-07-08 00:00:00
}

TEST(DailySeed, NoTwoDaysOfAYearShareASeed) {
    std::set<std::uint64_t> seeds;
    for (int day = 0; day < 366; ++day)
        seeds.insert(at(1704067200 + day * 86400).seed());
    // The set drops duplicates, so 366 entries mean that no two days of the leap year 2024
    // collided.
    EXPECT_EQ(seeds.size(), 366u);
}

TEST(DailySeed, TheLocalTimeZoneDoesNotMove) {
    // 12:00 UTC on 2026-07-07 is already 02:00 on the 8th at UTC+14.
    {
        const ScopedEnv zone("TZ", "Pacific/Kiritimati");
        // Makes the C library take up the new TZ value before the date is worked out.
        tzset();
        const DailySeed noon = at(1783382400 + 12 * 3600);
        EXPECT_EQ(noon.date(), 20260707u);
        EXPECT_EQ(noon.seed(), DailySeed::seed_for(20260707));
    }
    // Runs after the block has closed, so the C library does not keep the test's zone.
    tzset();
}

TEST(DailySeed, ReadsTheClockAtEveryAsk) {
    std::int64_t now = 1783468799;
    // Captured by reference, so the step past midnight below reaches the same object.
    const DailySeed daily([&now] { return now; });
    const std::uint64_t before = daily.seed();
    now += 1;  // past midnight
    EXPECT_EQ(daily.date(), 20260708u);
    EXPECT_NE(daily.seed(), before);
}
