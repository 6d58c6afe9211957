/*
 * Checks how the track is laid as a ring of ten segments, how it is recycled behind the ball, and
 * how turns, slopes and joints are chosen. The fixture builds a seeded track in a scene without a
 * window. Some tests then move the ball and run a tick, while others write the generator's heading
 * and event fields and call one internal step directly. Forward is negative z, and a segment is 12
 * long with its origin in the middle, so it starts at local z = 6 and ends at -6.
 */
#include "game/TrackGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/physics/StaticBody3D.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"

namespace {

constexpr double PI = std::numbers::pi;

struct TrackFixture : ::testing::Test {
    // Has to stay the first member: members are initialised in the order declared, and the two
    // below are created under this scene's root.
    HeadlessScene scene;
    TrackGenerator& track = scene.root().create_child<TrackGenerator>();
    Node3D& ball = scene.root().create_child<Node3D>("Ball");

    void SetUp() override {
        // Seeded before the world is built, so whatever the building draws at random is the same
        // in every run.
        track.rng().seed(7);
        track.target = &ball;
        track.build_world();
    }
    // Counts from the front of the ring, so the same i names another segment after a recycle.
    glm::vec3 origin(std::size_t i) const { return track.segments()[i]->transform().origin; }
};

TEST_F(TrackFixture, ResetLaysTheRingFromTheStart) {
    ASSERT_EQ(track.segments().size(), 10u);
    // The ring holds indices 0 to 9, so the next one to be laid is 10.
    EXPECT_EQ(track.next_index(), 10);
    // Segment 0 reaches from z = 12 to z = 0, which puts the ball's spawn point at z = 0 on its
    // far end.
    EXPECT_EQ(origin(0), glm::vec3(0, 0, 6));
    EXPECT_EQ(origin(1), glm::vec3(0, 0, -6));
    EXPECT_EQ(origin(2), glm::vec3(0, 0, -18));
    EXPECT_EQ(track.current_frame, (TrackFrame{glm::mat3(1.0f), {0, 0, 6}}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(track.segments()[i]->yaw, 0.0);
        EXPECT_EQ(track.segments()[i]->pitch, 0.0);
        EXPECT_EQ(track.segments()[i]->event, CurveEvent::STRAIGHT);
    }
    // Each segment starts where the one before it ends.
    for (std::size_t i = 1; i < 10; ++i) {
        const TrackFrame& a = track.segments()[i - 1]->transform();
        const TrackFrame& b = track.segments()[i]->transform();
        // For the first seam both points are at z = 0: 6 - 6 from segment 0 and -6 + 6 from
        // segment 1.
        const glm::vec3 a_end = a.xform({0, 0, -6});
        const glm::vec3 b_start = b.xform({0, 0, 6});
        EXPECT_LT(glm::length(a_end - b_start), 1e-3f) << "seam " << i;
    }
}

TEST_F(TrackFixture, BuildWorldTwiceKeepsTheRingAndDoesNotReset) {
    // Segment 0 ends at z = 0, so 17 past it recycles one segment. The ring then differs from a
    // fresh one, and a reset by the second call would show.
    ball.set_position({0, 0.6f, -17.0f});
    scene.run_ticks(1);
    ASSERT_EQ(track.next_index(), 11);
    const glm::vec3 front = origin(0);
    // Counting bodies catches duplicates in the physics world that the segment list alone would
    // not reveal.
    const std::size_t bodies = scene.physics.body_count();
    track.build_world();
    EXPECT_EQ(track.segments().size(), 10u);
    EXPECT_EQ(track.next_index(), 11);
    EXPECT_EQ(origin(0), front);
    EXPECT_EQ(scene.physics.body_count(), bodies) << "the second call builds nothing";
}

TEST_F(TrackFixture, FrontSegmentIsRecycledOnceTheBallIsSixteenPastItsEnd) {
    TrackSegment* first = track.segments().front();
    // Copied before the tick, because laying the recycled segment moves the head on.
    const glm::vec3 head_before = glm::vec3(track._head_pos);
    ball.set_position({0, 0.6f, -15.99f});
    scene.run_ticks(1);
    EXPECT_EQ(track.segments().front(), first);
    ball.set_position({0, 0.6f, -16.01f});
    scene.run_ticks(1);
    // The same object moves from front to back, so a pointer to a segment stays valid but comes to
    // stand for another stretch of track.
    EXPECT_EQ(track.segments().back(), first);
    EXPECT_EQ(track.next_index(), 11);
    // Placed under index 10: it now starts where the track's head was.
    EXPECT_LT(glm::length(first->transform().xform({0, 0, 6}) - head_before), 1e-3f);
}

TEST_F(TrackFixture, SeveralSegmentsRecycleInOneTick) {
    ball.set_position({0, 0.6f, -39.0f});  // over 16 past the ends of segments 0 and 1
    scene.run_ticks(1);
    // The ball is 39 past the end of segment 0 and 27 past segment 1, but 15 past segment 2, which
    // ends at z = -24 and stays. Two recycles take the index from 10 to 12.
    EXPECT_EQ(track.next_index(), 12);
}

TEST_F(TrackFixture, TargetOnASeamTakesTheFrameNearerTheFront) {
    ball.set_position({0, 0.6f, 0.0f});  // the spawn point: az = 6 from segments 0 and 1
    scene.run_ticks(1);
    EXPECT_EQ(track.current_frame.origin, glm::vec3(0, 0, 6));
    EXPECT_EQ(track.get_frame_at({0, 0, -12}).origin, glm::vec3(0, 0, -6));
    // Just off the seam the nearer origin wins: 5.99 to the one at -18 against 6.01 to the one at
    // -6.
    EXPECT_EQ(track.get_frame_at({0, 0, -12.01f}).origin, glm::vec3(0, 0, -18));
}

struct TurnCase : NamedCase<TurnCase> {
    // Bounds on a whole turn in radians: the lower one may be reached, the upper one may not.
    double difficulty, total_min, total_max;
    // Both ends are inclusive, and both have to turn up among the picks.
    int steps_min, steps_max;
};

class TurnTotals : public TrackFixture, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTotals, StayInRangeInStepsOfAtMostPointThreeFive) {
    const TurnCase c = GetParam();
    track.difficulty = c.difficulty;
    // The starting values lie outside the expected ranges, so the first turn replaces them.
    double lowest = 10, highest = 0;
    int fewest = 100, most = 0, turns = 0;
    for (int i = 0; i < 4000; ++i) {
        // Levelled before each pick, as a steep pitch would rule turns out and spoil the share
        // counted below.
        track._pitch = 0.0;
        track._pick_event();
        if (track._event != CurveEvent::TURN) continue;
        ++turns;
        // Read right after the pick, while the steps left are still the full number, so the
        // product is the whole turn.
        const double total = std::abs(track._event_yaw_step) * track._event_left;
        lowest = std::min(lowest, total);
        highest = std::max(highest, total);
        fewest = std::min(fewest, track._event_left);
        most = std::max(most, track._event_left);
        EXPECT_LE(std::abs(track._event_yaw_step), TrackGenerator::TURN_MAX_STEP + 1e-12);
    }
    // A share of 0.4 means about 1600 turns in 4000 picks; the tolerance allows 120 either way.
    EXPECT_NEAR(turns / 4000.0, 0.4, 0.03);
    EXPECT_GE(lowest, c.total_min);
    EXPECT_LT(highest, c.total_max);
    // Staying within bounds would also hold for a range that is too narrow, so the extremes have
    // to come within 0.02 of both ends.
    EXPECT_LT(lowest, c.total_min + 0.02) << "the range's low end is reached";
    EXPECT_GT(highest, c.total_max - 0.02);
    EXPECT_EQ(fewest, c.steps_min);
    EXPECT_EQ(most, c.steps_max);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, TurnTotals,
                         ::testing::Values(TurnCase{"AtDifficultyZero", 0.0, 0.4, 1.28, 2, 4},
                                           TurnCase{"AtDifficultyOne", 1.0, 0.575, 1.84, 2, 6}),
                         CaseName());

TEST_F(TrackFixture, NoTurnStartsUntilThePitchIsNearlyLevel) {
    // The limit itself is already too steep, and a downward pitch counts by its size.
    for (const double pitch : {0.06, -0.3, 0.2}) {
        for (int i = 0; i < 500; ++i) {
            track._pitch = pitch;
            track._pick_event();
            ASSERT_NE(track._event, CurveEvent::TURN) << "pitch " << pitch;
        }
    }
    // The counterpart just under the limit: without it, a generator that never turned would pass
    // the loop above.
    int turns = 0;
    for (int i = 0; i < 500; ++i) {
        track._pitch = 0.0599;
        track._pick_event();
        turns += track._event == CurveEvent::TURN ? 1 : 0;
    }
    EXPECT_GT(turns, 0);
}

TEST_F(TrackFixture, DropTowardMinusPointFiveFiveEasesInByFortyPercent) {
    track._pitch = 0.0;
    track._event = CurveEvent::DROP;
    // Four steps left cover the four calls below, so the event set here lasts through them.
    track._event_left = 4;
    track._event_pitch_target = -0.55;
    std::vector<double> pitches;
    for (int i = 0; i < 4; ++i) {
        track._advance_heading();
        pitches.push_back(track._pitch);
    }
    // Each step takes 40 % of what remains: 0.4 * -0.55 = -0.22, then 0.4 * -0.33 more makes
    // -0.352. After four steps the pitch is still about 0.07 short of the target.
    const double expected[] = {-0.22, -0.352, -0.4312, -0.47872};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pitches[i], expected[i], 1e-12);
    EXPECT_EQ(track._event_left, 0);
}

TEST_F(TrackFixture, YawWrapsThroughPiAndTheJointTakesHalfTheWrappedTurn) {
    TrackSegment& seg = *track.segments()[5];
    // Adding 0.3 gives pi + 0.2, which is past the end of the range and wraps to -pi + 0.2.
    // Halving the unwrapped difference would turn the joint by pi - 0.15, nearly backwards.
    track._yaw = PI - 0.1;
    track._pitch = 0.0;
    track._event = CurveEvent::TURN;
    track._event_left = 1;
    track._event_yaw_step = 0.3;
    track._place_segment(seg, 5);
    EXPECT_NEAR(track._yaw, -PI + 0.2, 1e-12);
    EXPECT_NEAR(seg.yaw, -PI + 0.2, 1e-12);
    // wrap((pi - 0.1) - (-pi + 0.2)) / 2 = -0.15
    const glm::mat3 expected = basis::rotation_y(-0.15f);
    for (int column = 0; column < 3; ++column) {
        EXPECT_LT(glm::length(seg.joint->basis()[column] - expected[column]), 1e-5f);
    }
    EXPECT_TRUE(seg.joint->visible());
    // Visibility is checked at once, but collision is read after a tick has run.
    scene.run_ticks(1);
    EXPECT_TRUE(seg.joint->collision_enabled());
}

struct JointCase : NamedCase<JointCase> {
    double prev_pitch, target;  // one climb/drop step from prev toward target
    bool joint;
};

class JointRule : public TrackFixture, public ::testing::WithParamInterface<JointCase> {};

// The limit applies to the size of both pitches. Going from 0.07 toward 0 ends at 0.042, yet the
// previous pitch still rules the joint out; going from 0 toward -0.3 ends at -0.12, and there the
// new one does.
TEST_P(JointRule, AJointOnlyWhereBothPitchesAreBelowPointZeroSeven) {
    const JointCase c = GetParam();
    TrackSegment& seg = *track.segments()[6];
    track._pitch = c.prev_pitch;
    // CLIMB serves for the falling cases too, since the step follows the target whichever way it
    // lies.
    track._event = CurveEvent::CLIMB;
    track._event_left = 1;
    track._event_pitch_target = c.target;
    track._place_segment(seg, 6);
    EXPECT_EQ(seg.joint->visible(), c.joint)
        << "pitches " << c.prev_pitch << " -> " << track._pitch;
    scene.run_ticks(1);
    EXPECT_EQ(seg.joint->collision_enabled(), c.joint);
}

// One step moves the pitch 40 % of the way from the previous pitch to the target.
INSTANTIATE_TEST_SUITE_P(
    Pitches, JointRule,
    ::testing::Values(JointCase{"Level", 0.0, 0.0, true},
                      JointCase{"BothJustBelowTheLimit", 0.069, 0.069, true},
                      JointCase{"BothAtTheLimit", 0.07, 0.07, false},
                      JointCase{"PreviousAtTheLimit", 0.07, 0.0, false},
                      JointCase{"ThisOneAtTheLimit", 0.0, 0.07 / 0.4 + 1e-9, false},
                      JointCase{"BothJustAboveMinusTheLimit", -0.069, -0.069, true},
                      JointCase{"PreviousAtMinusTheLimit", -0.07, 0.0, false},
                      JointCase{"ThisOneFarBelow", 0.0, -0.3, false}),
    CaseName());

TEST_F(TrackFixture, FirstSegmentAfterAResetHasAFlatJointBehindTheStart) {
    track.reset();
    TrackSegment& first = *track.segments().front();
    EXPECT_TRUE(first.joint->visible());
    // The joint's position is local to its segment: z = 6 is the segment's start, at z = 12 in the
    // world.
    EXPECT_EQ(first.joint->transform().origin, glm::vec3(0, TrackSegment::JOINT_Y, 6));
    // Goes through two frames, joint to segment and segment to world: 1.5 + 6 + 6 = 13.5.
    const glm::vec3 back_end =
        first.transform().xform(first.joint->transform().xform({0, 0, 1.5f}));
    EXPECT_NEAR(back_end.z, 13.5f, 1e-5f) << "1.5 behind the start at z = 12";
}

TEST_F(TrackFixture, WithoutATargetNothingMoves) {
    track.target = nullptr;
    // A copy and not a reference, so that a change made during the ticks would show in the
    // comparison.
    const TrackFrame before = track.current_frame;
    scene.run_ticks(5);
    EXPECT_EQ(track.next_index(), 10);
    EXPECT_EQ(track.current_frame, before);
}

}  // namespace
