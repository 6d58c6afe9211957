/*
 * Checks how a segment's contents follow from random draws. The rule tests call the pure functions
 * that turn one roll into a lane count, an obstacle type or an item kind. The scripted tests feed
 * Layout::draw a fixed list of values, which pins both the results and the order of the draws. The
 * remaining tests run a seeded Random through thousands of layouts to check rules that must hold
 * for each one, and the shares in which things appear.
 */
#include "game/SegmentLayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "game/PowerUp.h"
#include "support/ScriptedRandom.h"

namespace {

using Layout = SegmentLayout;

constexpr double HIDE = 0.9;  // a decoration draw that hides the slot

// Lane centres lie at x = -2.2, 0 and 2.2 for lanes 0, 1 and 2. Rounding absorbs a pad's sideways
// jitter: 1.8 / 2.2 is about 0.82, which rounds to 1 and gives lane 2.
int lane_of_x(float x) {
    return static_cast<int>(std::lround(x / 2.2f)) + 1;
}

}  // namespace

TEST(SegmentLayoutRules, BlockedLaneCountFollowsTheDifficulty) {
    struct Case {
        double roll, difficulty;
        int blocked;
    };
    // Rows sit on and beside the two borders, which move in a straight line with difficulty: 0.35
    // and 0.9 at 0, 0.225 and 0.75 at 0.5, 0.1 and 0.6 at 1. The borders are not treated alike: a
    // roll equal to the lower one already blocks a lane, while a roll equal to the upper one still
    // blocks only one.
    const Case cases[] = {
        {0.0, 0.0, 0},    {0.3499, 0.0, 0}, {0.35, 0.0, 1}, {0.9, 0.0, 1},    {0.9001, 0.0, 2},
        {0.0999, 1.0, 0}, {0.1, 1.0, 1},    {0.6, 1.0, 1},  {0.6001, 1.0, 2}, {0.999, 1.0, 2},
        {0.2249, 0.5, 0}, {0.225, 0.5, 1},  {0.75, 0.5, 1}, {0.7501, 0.5, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Layout::blocked_lane_count(c.roll, c.difficulty), c.blocked)
            << "roll " << c.roll << " at difficulty " << c.difficulty;
    }
}

TEST(SegmentLayoutRules, ObstacleTypeByShare) {
    struct Case {
        double t;
        Obstacle::Type type;
    };
    // Each type is tested at the start of its share and just before its end, so a border value
    // belongs to the type that follows. The shares are 0.25, 0.20, 0.15, 0.15, 0.15 and 0.10 in
    // this order.
    const Case cases[] = {
        {0.0, Obstacle::ASTEROID},      {0.2499, Obstacle::ASTEROID}, {0.25, Obstacle::GUARDBLOCK},
        {0.4499, Obstacle::GUARDBLOCK}, {0.45, Obstacle::CRYSTAL},    {0.5999, Obstacle::CRYSTAL},
        {0.6, Obstacle::BEAM},          {0.7499, Obstacle::BEAM},     {0.75, Obstacle::SLIDER},
        {0.8999, Obstacle::SLIDER},     {0.9, Obstacle::CRUSHER},     {0.9999, Obstacle::CRUSHER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layout::obstacle_type_for(c.t), c.type) << c.t;
}

TEST(SegmentLayoutRules, TrapRollsWidenWithDifficulty) {
    using Kind = Layout::ItemKind;
    struct Case {
        double roll, difficulty;
        Kind kind;
    };
    // The good share stays at 0.12 whatever the difficulty; only the trap share behind it grows,
    // ending near 0.17 at difficulty 0 and near 0.28 at 1. So a roll of 0.1701 is nothing at 0 and
    // a trap at 1. The moving end is tested on either side, not on the exact value, where rounding
    // of the sum could decide.
    const Case cases[] = {
        {0.0, 0.0, Kind::GOOD},    {0.1199, 0.0, Kind::GOOD}, {0.12, 0.0, Kind::TRAP},
        {0.1699, 0.0, Kind::TRAP}, {0.1701, 0.0, Kind::NONE}, {0.12, 1.0, Kind::TRAP},
        {0.1701, 1.0, Kind::TRAP}, {0.2799, 1.0, Kind::TRAP}, {0.2801, 1.0, Kind::NONE},
        {0.1199, 1.0, Kind::GOOD}, {0.9, 1.0, Kind::NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Layout::item_kind(c.roll, c.difficulty), c.kind)
            << "roll " << c.roll << " at difficulty " << c.difficulty;
    }
}

TEST(SegmentLayoutDraw, TwoBlockedLanesPutCoinsItemAndPadInTheOneFreeLane) {
    // Values are used strictly in the order listed, so adding or moving a draw in Layout::draw
    // shifts the meaning of each later value. Whole numbers are picks from a list: the second 0
    // means the first of the lanes still free, which is lane 1. The roll 0.95 lies above 0.9 and
    // so blocks two lanes, and 0.5 falls in the crystal's share from 0.45 to 0.6.
    ScriptedRandom rng{
        0.95, 0,    0.1,        // two lanes: lane 0 (an asteroid) ...
        0,    0.5,              // ... then lane 1 of the remaining {1, 2} (a crystal)
        0.1,  0,                // coin row in free lane 2
        0,    0.05, 1,          // item lane 2, a good item: the magnet
        0.1,  0,    0.0,  0.5,  // a pad, z at the near end of its range, no lateral jitter
        HIDE, HIDE, HIDE,
    };
    const Layout layout = Layout::draw(rng, 5, 0.0, true);
    ASSERT_EQ(layout.pending_count, 2);
    EXPECT_EQ(layout.pending[0].lane, 0);
    EXPECT_EQ(layout.pending[0].type, Obstacle::ASTEROID);
    EXPECT_EQ(layout.pending[1].lane, 1);
    EXPECT_EQ(layout.pending[1].type, Obstacle::CRYSTAL);
    EXPECT_EQ(layout.coin_lane, 2);
    EXPECT_EQ(layout.item_lane, 2);
    EXPECT_EQ(layout.item_type, PowerUp::MAGNET);
    ASSERT_TRUE(layout.has_booster);
    EXPECT_FLOAT_EQ(layout.booster_position.x, 2.2f);
    EXPECT_FLOAT_EQ(layout.booster_position.y, 0.0f);
    EXPECT_FLOAT_EQ(layout.booster_position.z, -5.0f);
    // Nothing left over proves that each listed value was drawn, so no step was skipped.
    EXPECT_EQ(rng.remaining(), 0u);
}

TEST(SegmentLayoutDraw, PadAvoidsTheDrawnItemLaneEvenWithoutAnItem) {
    ScriptedRandom rng{
        0.0,                    // no lane blocked
        0.9,                    // no coin row
        1,    0.9,              // item lane 1, but no item
        0.1,  1,    1.0,  0.0,  // a pad in the second of lanes {0, 2}, z = -2.5, x jitter -0.4
        HIDE, HIDE, HIDE,
    };
    const Layout layout = Layout::draw(rng, 7, 0.0, true);
    EXPECT_EQ(layout.pending_count, 0);
    EXPECT_EQ(layout.coin_lane, Layout::NO_LANE);
    // The drawn lane is kept even when the item roll gives nothing, so item_lane alone does not
    // tell that an item exists; item_type does.
    EXPECT_EQ(layout.item_lane, 1);
    EXPECT_EQ(layout.item_type, std::nullopt);
    ASSERT_TRUE(layout.has_booster);
    // The centre of lane 2 at 2.2 minus the full jitter of 0.4.
    EXPECT_NEAR(layout.booster_position.x, 1.8f, 1e-5);
    EXPECT_FLOAT_EQ(layout.booster_position.z, -2.5f);
    EXPECT_EQ(rng.remaining(), 0u);
}

TEST(SegmentLayoutDraw, OffStraightEventsNoPadDrawIsMade) {
    // The draw after the item goes to the first decoration, not to a pad roll.
    ScriptedRandom rng{0.0, 0.9, 0, 0.9, HIDE, HIDE, HIDE};
    const Layout layout = Layout::draw(rng, 4, 1.0, false);
    EXPECT_FALSE(layout.has_booster);
    EXPECT_EQ(rng.remaining(), 0u);
}

TEST(SegmentLayoutDraw, TrapTypesAreTheLastThree) {
    // At difficulty 1 the item roll 0.2 lies in the trap range from 0.12 to 0.28, and pick 2 takes
    // the last of the traps. The 0.9 after it is the pad roll, which gives no pad.
    ScriptedRandom rng{0.0, 0.9, 0, 0.2, 2, 0.9, HIDE, HIDE, HIDE};
    const Layout layout = Layout::draw(rng, 3, 1.0, true);
    EXPECT_EQ(layout.item_type, PowerUp::QUAKE);
}

TEST(SegmentLayoutDraw, DecorationValuesComeFromTheirRanges) {
    // Index 0 makes no draws for obstacles, coins, item or pad, so the script starts with the
    // first decoration. A shown slot takes 16 values and a hidden one only its first.
    ScriptedRandom rng{
        0.5,             // shown
        0.2,             // left side
        0.0,  1.0, 0.5,  // x = -9, y = 8, z = 0
        1.0,  0.0,       // s = 2.4, y stretch 0.7
        0.25, 0.5, 0.0,  // Euler angles
        0.0,  1.0, 0.5,  // spin
        0.0,  1.0, 0.5,  // bob amplitude, speed, phase
        0.82,            // the second slot is hidden (not below 0.82)
        0.9,
    };
    const Layout layout = Layout::draw(rng, 0, 0.0, true);
    const Layout::Decoration& d = layout.decor[0];
    EXPECT_TRUE(d.shown);
    EXPECT_FLOAT_EQ(d.position.x, -9.0f);
    EXPECT_FLOAT_EQ(d.position.y, 8.0f);
    EXPECT_FLOAT_EQ(d.position.z, 0.0f);
    EXPECT_FLOAT_EQ(d.scale.x, 2.4f);
    // The stretch multiplies the common scale instead of replacing it, so y is 2.4 * 0.7 = 1.68.
    EXPECT_FLOAT_EQ(d.scale.y, 2.4f * 0.7f);
    // Angles span a full turn: a draw of 0.25 gives a quarter turn, 0.5 a half.
    EXPECT_FLOAT_EQ(d.euler.x, 1.5707964f);
    EXPECT_FLOAT_EQ(d.euler.y, 3.1415927f);
    EXPECT_FLOAT_EQ(d.spin.x, -0.4f);
    EXPECT_FLOAT_EQ(d.spin.y, 0.5f);
    EXPECT_FLOAT_EQ(d.spin.z, 0.0f);
    EXPECT_FLOAT_EQ(d.bob_amp, 0.3f);
    EXPECT_FLOAT_EQ(d.bob_speed, 1.6f);
    EXPECT_FLOAT_EQ(d.bob_phase, 3.1415927f);
    EXPECT_FALSE(layout.decor[1].shown);
    EXPECT_FALSE(layout.decor[2].shown);
    EXPECT_EQ(rng.remaining(), 0u);
}

TEST(SegmentLayoutDraw, FirstSegmentsCarryOnlyDecorationsAndCoins) {
    // Difficulty 1 has the largest shares of obstacles and traps, so their absence here comes from
    // the index alone. Indices 0, 1 and 2 get 1000 rounds each; coins may appear from index 1 on,
    // and must turn up in each lane at least once.
    Random rng(7);
    bool coin_lane_seen[3] = {};
    for (int round = 0; round < 3000; ++round) {
        const int index = round % 3;
        const Layout layout = Layout::draw(rng, index, 1.0, true);
        EXPECT_EQ(layout.pending_count, 0);
        EXPECT_EQ(layout.item_lane, Layout::NO_LANE);
        EXPECT_FALSE(layout.has_booster);
        if (index == 0) {
            EXPECT_EQ(layout.coin_lane, Layout::NO_LANE);
        } else if (layout.coin_lane != Layout::NO_LANE) {
            coin_lane_seen[layout.coin_lane] = true;
        }
    }
    EXPECT_TRUE(coin_lane_seen[0] && coin_lane_seen[1] && coin_lane_seen[2]);
}

TEST(SegmentLayoutDraw, NoPadOffStraightEvents) {
    Random rng(11);
    for (int round = 0; round < 3000; ++round) {
        EXPECT_FALSE(Layout::draw(rng, 3 + round, 1.0, false).has_booster);
    }
}

TEST(SegmentLayoutDraw, EverythingLaidLiesInAFreeLane) {
    Random rng(3);
    int two_blocked = 0;
    for (int round = 0; round < 5000; ++round) {
        const Layout layout = Layout::draw(rng, 3 + round, 1.0, true);
        // The item lane is checked even when no item was drawn, because it is chosen among the
        // free lanes either way.
        const int lanes[] = {
            layout.coin_lane, layout.item_lane,
            layout.has_booster ? lane_of_x(layout.booster_position.x) : Layout::NO_LANE};
        for (const int lane : lanes) {
            if (lane != Layout::NO_LANE) {
                EXPECT_FALSE(layout.is_blocked(lane)) << lane;
            }
        }
        if (layout.pending_count == 2) ++two_blocked;
    }
    // Guards against a test that passes for lack of blocked lanes: at difficulty 1 about 40 % of
    // 5000 layouts, some 2000, should have two.
    EXPECT_GT(two_blocked, 1000);
}

TEST(SegmentLayoutDraw, SharesMatchTheTables) {
    struct Case {
        double difficulty;
        double none, one, two, good, trap;
    };
    const Case cases[] = {{0.0, 0.35, 0.55, 0.10, 0.12, 0.05}, {1.0, 0.10, 0.50, 0.40, 0.12, 0.16}};
    // With 40000 rounds the standard deviation of a share is at most 0.5 / 200 = 0.0025, so the
    // tolerance of 0.01 leaves four of them. Fewer rounds would need a wider tolerance.
    constexpr int ROUNDS = 40000;
    for (const Case& c : cases) {
        Random rng(99);
        int blocked[3] = {}, good = 0, trap = 0, coins = 0, pads = 0, decor = 0;
        for (int round = 0; round < ROUNDS; ++round) {
            const Layout layout = Layout::draw(rng, 3 + round, c.difficulty, true);
            // The count is used directly as an index, so it must stay within 0 to 2.
            ++blocked[layout.pending_count];
            // The test for an item comes first because an empty optional must not be dereferenced;
            // the bool then adds 0 or 1.
            good += layout.item_type && !PowerUp::is_negative(*layout.item_type);
            trap += layout.item_type && PowerUp::is_negative(*layout.item_type);
            coins += layout.coin_lane != Layout::NO_LANE;
            pads += layout.has_booster;
            for (const auto& d : layout.decor)
                decor += d.shown;
        }
        const auto share = [](int count) { return static_cast<double>(count) / ROUNDS; };
        EXPECT_NEAR(share(blocked[0]), c.none, 0.01);
        EXPECT_NEAR(share(blocked[1]), c.one, 0.01);
        EXPECT_NEAR(share(blocked[2]), c.two, 0.01);
        EXPECT_NEAR(share(good), c.good, 0.01);
        EXPECT_NEAR(share(trap), c.trap, 0.01);
        EXPECT_NEAR(share(coins), 0.45, 0.01);
        EXPECT_NEAR(share(pads), 0.3, 0.01);
        // Each layout has three decoration slots, so the count per round is divided by three to
        // get the share of a single slot.
        EXPECT_NEAR(share(decor) / 3.0, 0.82, 0.01);
    }
}
