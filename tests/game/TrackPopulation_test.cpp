/*
 * Checks what the track puts on its segments: obstacles that stay pending until the ball comes
 * near, decorations that spin and bob, and the lanes that coins, power-ups and booster pads may
 * use. The fixture keeps the ball far behind, so a reset leaves a layout that can be inspected
 * before anything is revealed. A test seeds the generator, resets the track, then moves the ball
 * and runs ticks, since revealing happens in a tick. Some tests search through seeds until a
 * layout of the needed shape turns up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/BoosterPad.h"
#include "game/Coin.h"
#include "game/Obstacle.h"
#include "game/PowerUp.h"
#include "game/TrackGenerator.h"
#include "support/HeadlessScene.h"

namespace {

constexpr double TICK = 1.0 / 60.0;

// A track with a stand-in ball far behind its start, where nothing is revealed yet.
struct PopulationFixture : ::testing::Test {
    HeadlessScene scene;
    TrackGenerator& track = scene.root().create_child<TrackGenerator>();
    Node3D& ball = scene.root().create_child<Node3D>("Ball");

    void SetUp() override {
        // Forward is -z, so at z = 500 the whole ring is out of reach until a test moves the ball.
        ball.set_position({0, 0.6f, 500.0f});
        track.target = &ball;
        track.build_world();
    }

    // Re-lays the ring with the first seed from `seed` on whose layout `wanted` holds.
    template <typename Wanted>
    void reset_until(Wanted wanted, std::uint64_t seed = 1) {
        // Tries up to 2000 seeds, seeding before the reset that draws from the generator. No tick
        // runs here, so the layout found is still unrevealed on return. It is left in the track,
        // as FAIL needs a function returning void.
        for (const std::uint64_t last = seed + 2000; seed < last; ++seed) {
            track.rng().seed(seed);
            track.reset();
            if (wanted()) return;
        }
        FAIL() << "no seed gave the wanted layout";
    }
    bool straight_and_level(std::size_t i) const {
        const TrackSegment& seg = *track.segments()[i];
        return seg.yaw == 0.0 && seg.pitch == 0.0;
    }
    // The lanes whose obstacles show.
    static std::set<int> shown_lanes(const TrackSegment& seg) {
        std::set<int> lanes;
        for (int lane = 0; lane < 3; ++lane) {
            if (seg.obstacles[lane]->visible()) lanes.insert(lane);
        }
        return lanes;
    }
    static std::set<int> pending_lanes(const TrackSegment& seg) {
        std::set<int> lanes;
        // Entries from pending_count on are not part of the current layout, so the loop stops
        // there.
        for (int i = 0; i < seg.pending_count; ++i)
            lanes.insert(seg.pending[i].lane);
        return lanes;
    }
};

}  // namespace

TEST_F(PopulationFixture, ObstaclesSpringUpWithin46UnitsOfTheBall) {
    // Segments are 12 long, so when straight and level, numbers 3 to 5 have their centres 30, 42
    // and 54 ahead of the spawn point. Segments 3 and 5 need obstacles, or the lane checks would
    // compare empty sets.
    reset_until([&] {
        return straight_and_level(3) && straight_and_level(4) && straight_and_level(5) &&
               track.segments()[3]->pending_count > 0 && track.segments()[5]->pending_count > 0;
    });
    const auto& segs = track.segments();
    ball.set_position({0, 0.6f, 0});  // the spawn point
    scene.run_ticks(1);
    EXPECT_TRUE(segs[3]->revealed) << "centre 30 ahead";
    EXPECT_TRUE(segs[4]->revealed) << "centre 42 ahead";
    EXPECT_FALSE(segs[5]->revealed) << "centre 54 ahead";
    EXPECT_EQ(shown_lanes(*segs[3]), pending_lanes(*segs[3]));
    EXPECT_TRUE(shown_lanes(*segs[5]).empty());
    for (int i = 0; i < segs[3]->pending_count; ++i) {
        const auto& record = segs[3]->pending[i];
        EXPECT_EQ(segs[3]->obstacles[record.lane]->active_type(), record.type);
    }

    // Reach is 46. At z = -7.9 the centre is 46.1 ahead, just too far; at -8.1 it is 45.9, just
    // near enough.
    ball.set_position({0, 0.6f, -7.9f});
    scene.run_ticks(1);
    EXPECT_FALSE(segs[5]->revealed) << "54 - 7.9 is still beyond reach";
    ball.set_position({0, 0.6f, -8.1f});
    scene.run_ticks(1);
    EXPECT_TRUE(segs[5]->revealed);
    EXPECT_EQ(shown_lanes(*segs[5]), pending_lanes(*segs[5]));
}

TEST_F(PopulationFixture, ReachIsMeasuredAlongTheCurrentHeading) {
    track.rng().seed(21);
    track.reset();
    ball.set_position({0, 0.6f, 0});
    scene.run_ticks(1);
    const glm::vec3 forward = -track.current_frame.basis[2];
    for (const TrackSegment* seg : track.segments()) {
        // A segment the ball has passed gives a negative distance and so counts as within reach.
        // On a curve this projection differs from the straight-line distance.
        const float ahead = glm::dot(seg->position() - ball.position(), forward);
        EXPECT_EQ(seg->revealed, ahead < TrackGenerator::OBSTACLE_REVEAL_DIST) << ahead;
    }
}

TEST_F(PopulationFixture, ResetDropsRecordsThatWereNeverRevealed) {
    // The second search starts at 3000 to stay clear of the first one's seeds, 1 to 2000. Going
    // from two obstacles to one lets a leftover record show up as an extra lane.
    reset_until([&] { return track.segments()[4]->pending_count == 2; });
    // Lay the ring again at once, before anything came within reach.
    reset_until([&] { return track.segments()[4]->pending_count == 1; }, 3000);
    TrackSegment& seg = *track.segments()[4];
    EXPECT_FALSE(seg.revealed);
    EXPECT_TRUE(shown_lanes(seg).empty());
    ball.set_position({0, 0.6f, 0});
    scene.run_ticks(1);
    ASSERT_TRUE(seg.revealed);
    EXPECT_EQ(shown_lanes(seg).size(), 1u) << "only the new layout's one obstacle";
    EXPECT_EQ(shown_lanes(seg), pending_lanes(seg));
}

TEST_F(PopulationFixture, FirstSegmentsGetNoObstacles) {
    for (std::uint64_t seed = 1; seed < 200; ++seed) {
        track.rng().seed(seed);
        track.reset();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(track.segments()[i]->pending_count, 0);
    }
}

TEST_F(PopulationFixture, ShownDecorationsSpinAndBobWhileHiddenOnesStayPut) {
    track.rng().seed(4);
    track.reset();
    struct Before {
        glm::vec3 euler, position;
        bool shown;
    };
    // Slots are stored in ring order and compared in the same order later. The ball stays far
    // behind, so no segment is recycled in between.
    std::vector<Before> before;
    for (const TrackSegment* seg : track.segments()) {
        for (const auto& slot : seg->decor) {
            before.push_back({slot.euler, slot.node->position(), slot.node->visible()});
        }
    }
    scene.run_ticks(30);
    std::size_t i = 0, shown = 0;
    for (const TrackSegment* seg : track.segments()) {
        for (const auto& slot : seg->decor) {
            const Before& b = before[i++];
            // The index has already moved on, so skipping a hidden slot keeps both lists in step.
            if (!b.shown) {
                EXPECT_EQ(slot.node->position(), b.position);
                EXPECT_EQ(slot.euler, b.euler);
                continue;
            }
            ++shown;
            // Thirty ticks are half a second, so the angles grow by half of spin.
            const glm::vec3 turned = b.euler + slot.spin * static_cast<float>(30 * TICK);
            EXPECT_NEAR(glm::distance(slot.euler, turned), 0.0f, 1e-4f);
            EXPECT_NEAR(std::abs(slot.node->position().y - slot.base_y), 0.0f,
                        slot.bob_amp + 1e-4f);
            EXPECT_EQ(slot.node->position().x, b.position.x);
            EXPECT_EQ(slot.node->position().z, b.position.z);
            // Beside the track, well clear of its edge.
            EXPECT_GE(std::abs(slot.node->position().x), 9.0f);
        }
    }
    EXPECT_GT(shown, 15u);
}

TEST_F(PopulationFixture, PlacedSlotsFollowTheLayoutRules) {
    const auto lane_of = [](const Node3D& node) {
        // Lanes are 2.2 apart: x = -2.2, 0 and 2.2 give lanes 0, 1 and 2.
        return static_cast<int>(std::lround(node.position().x / 2.2f)) + 1;
    };
    int crowded = 0, pads = 0;
    track.difficulty = 1.0;
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        track.rng().seed(seed);
        track.reset();
        const auto& segs = track.segments();
        for (std::size_t i = 0; i < segs.size(); ++i) {
            const TrackSegment& seg = *segs[i];
            SCOPED_TRACE(testing::Message() << "seed " << seed << " segment " << i);
            // No tick has run since the reset, so obstacles are still records and not visible
            // nodes.
            const std::set<int> blocked = pending_lanes(seg);
            std::set<int> used;
            for (const Coin* coin : seg.coins) {
                if (coin->visible()) used.insert(lane_of(*coin));
            }
            if (seg.powerup->visible()) used.insert(lane_of(*seg.powerup));
            if (seg.booster->visible()) {
                ++pads;
                EXPECT_GE(i, 3u) << "no pad on the first three segments";
                EXPECT_EQ(seg.event, CurveEvent::STRAIGHT);
                // Allows z from -5 to -2.5, in the far half of the segment.
                EXPECT_NEAR(seg.booster->position().z, -3.75f, 1.25f);
                used.insert(lane_of(*seg.booster));
            }
            if (i < 3) {
                EXPECT_FALSE(seg.powerup->visible());
            }
            for (const int lane : used)
                EXPECT_EQ(blocked.count(lane), 0u) << lane;
            // Two blocked lanes leave one of three. The pad's lane is already in `used`, so a size
            // of 1 means that any coins and power-up shown here share it.
            if (blocked.size() == 2 && seg.booster->visible()) {
                ++crowded;
                EXPECT_EQ(used.size(), 1u) << "all share the one free lane";
            }
        }
    }
    // Makes sure the seeds gave enough pads and crowded segments for the checks above to mean
    // something.
    EXPECT_GT(pads, 50);
    EXPECT_GT(crowded, 5);
}
