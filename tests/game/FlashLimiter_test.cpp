/*
 * Drives the flash limiter with a clock set by hand and counts how often something lights up.
 * One-off flashes ask the limiter for leave and a Blink is built on the same limiter, so the two
 * share one allowance. The tests check both sides: never too many lightings in a second, yet not
 * so few that the effect is lost.
 */
#include "game/FlashLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/CaseName.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The most lightings that start within any one second.
int most_in_a_second(const std::vector<double>& starts) {
    int most = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // The window runs from one start up to, but not including, the instant a second later:
        // with 0, 0.35, 0.71 and 1.0 the first window holds three. The binary search needs the
        // starts in ascending order.
        const auto end = std::lower_bound(starts.begin(), starts.end(), starts[i] + 1.0);
        most = std::max(most, static_cast<int>(end - (starts.begin() + i)));
    }
    return most;
}

struct BlinkCase : NamedCase<BlinkCase> {
    double hz;
    // Flash requests of another effect, every so many seconds (0: none).
    double other_every;
    // Keeps a limiter that refuses everything from passing.
    int least_lightings;  // over the 4 s
};

class Blinking : public ::testing::TestWithParam<BlinkCase> {};

}  // namespace

TEST(FlashLimiter, AFlashWithinTheGapOfTheLastOneIsRefusedAndOneAtTheSameInstantJoinsIt) {
    bool reduced = false;
    double now = 0.0;
    FlashLimiter limiter(reduced, [&] { return now; });
    // The gap counts from the last allowed flash, not from the last request: 0.35 passes although
    // 0.34 was refused just before. The next, 0.69, is only 0.34 after it and fails, 0.71 passes,
    // and a second request at 0.71 joins that flash.
    const struct {
        double at;
        bool allowed;
    } requests[] = {{0.0, true},   {0.1, false}, {0.34, false}, {0.35, true},  {0.5, false},
                    {0.69, false}, {0.71, true}, {0.71, true},  {0.72, false}, {5.0, true}};
    for (const auto& request : requests) {
        now = request.at;
        EXPECT_EQ(limiter.allow_flash(), request.allowed) << "at " << request.at;
    }
}

TEST(FlashLimiter, WithReducedMotionNothingFlashesAndABlinkStaysLit) {
    bool reduced = true;
    double now = 0.0;
    FlashLimiter limiter(reduced, [&] { return now; });
    FlashLimiter::Blink blink(limiter, 2.0);
    // Four seconds, long enough for a 2 Hz blink to go dark several times if it were not held lit.
    for (int frame = 0; frame < 240; ++frame) {
        now = frame * FRAME;
        EXPECT_FALSE(limiter.allow_flash());
        EXPECT_TRUE(blink.lit());
    }
    // The setting is read at each use.
    reduced = false;
    EXPECT_TRUE(limiter.allow_flash());
}

TEST_P(Blinking, NeverLightsMoreThanThreeTimesASecondWithEveryOtherFlash) {
    const BlinkCase& c = GetParam();
    bool reduced = false;
    double now = 0.0;
    FlashLimiter limiter(reduced, [&] { return now; });
    FlashLimiter::Blink blink(limiter, c.hz);
    std::vector<double> starts;
    bool was_lit = false;
    double next_other = 0.0;
    for (int frame = 0; frame < 240; ++frame) {
        now = frame * FRAME;
        if (c.other_every > 0.0 && now >= next_other) {
            if (limiter.allow_flash()) starts.push_back(now);
            next_other += c.other_every;
        }
        const bool lit = blink.lit();
        // Only the change from dark to lit counts, so staying lit over many frames is one
        // lighting.
        if (lit && !was_lit) starts.push_back(now);
        was_lit = lit;
    }
    // Lightings at one instant are one flash.
    std::sort(starts.begin(), starts.end());
    // Starts in the same frame come from the same value of now, so they compare exactly equal and
    // merge.
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    EXPECT_LE(most_in_a_second(starts), FlashLimiter::MAX_PER_SECOND);
    EXPECT_GE(static_cast<int>(starts.size()), c.least_lightings);
}

// Over 4 s, 2.5 Hz lights up 10 times and must keep them all, while 10 Hz would light up 40 times
// and is cut down. In the last case the other effect asks five times a second, more than the limit
// by itself.
INSTANTIATE_TEST_SUITE_P(Rates, Blinking,
                         ::testing::Values(BlinkCase{"SlowBlinkKeepsItsPace", 1.0, 0.0, 4},
                                           BlinkCase{"TwoAndAHalfHertzKeepsItsPace", 2.5, 0.0, 10},
                                           BlinkCase{"TenHertzIsHeldBack", 10.0, 0.0, 8},
                                           BlinkCase{"ABlinkBesideHitFlashesShares", 2.5, 0.2, 8}),
                         CaseName());
