/*
 * Runs the ball in a headless scene, mostly without gravity, at 60 ticks a second, and checks the
 * force it applies, its timers, its landing signal and its reset. BallFixture gives its tests an
 * unfrozen ball at the origin; the tests on track frames, landings and triggers build their own
 * scene to add a track, a floor or a trigger. A test sets velocity, position or timers first, then
 * runs ticks, then reads the results, because the ball works them out inside the tick. The
 * expected numbers are written out here, so a change to the ball's tuning has to be followed in
 * the tables.
 */
#include "game/Player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/BasisParts.h"
#include "engine/physics/StaticBody3D.h"
#include "game/Coin.h"
#include "game/CollisionLayers.h"
#include "game/PowerUp.h"
#include "game/ShieldProjectile.h"
#include "services/Global.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"

namespace {

// A solid box on the track's layer, which the ball collides with.
StaticBody3D& add_solid(Node& parent, const char* name, const CollisionShape& shape,
                        const glm::vec3& at) {
    auto& body = parent.create_child<StaticBody3D>(name);
    body.add_shape(shape);
    body.set_collision_layer(collision_layers::TRACK);
    body.set_collision_mask(collision_layers::TRACK_MASK);
    body.set_position(at);
    return body;
}

// A ball in empty, weightless space: no track, so the frame is the identity
// (forward -Z, right +X).
struct BallFixture : ::testing::Test {
    // Declared before the ball, whose initialiser creates it under this scene's root. The scene
    // owns the ball; the fixture holds just a reference.
    HeadlessScene scene;
    Player& ball = scene.root().create_child<Player>();

    void SetUp() override {
        scene.physics.set_gravity({0, 0, 0});
        ball.reset_state({0, 0, 0});
        // A reset leaves the ball frozen, and a frozen ball neither moves nor counts time, so each
        // test has to release it after resetting.
        ball.set_frozen(false);
    }
    // Runs one tick with the ball at `velocity` and returns the force it applied.
    glm::vec3 force_at(const glm::vec3& velocity) {
        // The velocity is set anew on each call, because the step that follows the drive moves the
        // ball and changes it.
        ball.set_linear_velocity(velocity);
        scene.run_frame();
        return ball.applied_force();
    }
};

struct DriveCase : NamedCase<DriveCase> {
    float forward_speed;
    double fantom, boost;
    float expected_z;  // the force along world Z; forward is -Z
};

class Drive : public BallFixture, public ::testing::WithParamInterface<DriveCase> {};

// The ball sits at x 0 with a target of 0, so the lane spring adds nothing and the whole force has
// to lie along Z.
TEST_P(Drive, FadesToTheCapAndBrakesAboveIt) {
    const DriveCase c = GetParam();
    ball.fantom_time_left = c.fantom;
    ball.boost_time_left = c.boost;
    const glm::vec3 force = force_at({0, 0, -c.forward_speed});
    EXPECT_NEAR(force.z, c.expected_z, 1e-3f);
    EXPECT_NEAR(force.x, 0.0f, 1e-4f);
    EXPECT_NEAR(force.y, 0.0f, 1e-4f);
}

// Below the cap the drive fades linearly: 30 * (1 - 6 / 12) = 15 at half the cap, and rolling
// backward does not raise it above 30. Above the cap the brake is 4 for each unit of excess: (24 -
// 12) * 4 = 48, and (21.2 - 19.2) * 4 = 8 with the boost. With both effects on, just the fantom's
// factors count: at 19.2 the ball is at the boost's cap but still gets 78 * (1 - 19.2 / 25.2),
// about 18.6.
INSTANTIATE_TEST_SUITE_P(
    Caps, Drive,
    ::testing::Values(DriveCase{"AtRestTheWholeDrive", 0, 0, 0, -30},
                      DriveCase{"AtHalfTheCapHalfTheDrive", 6, 0, 0, -15},
                      DriveCase{"RollingBackwardTheWholeDrive", -5, 0, 0, -30},
                      DriveCase{"AtTheCapNeitherDriveNorBrake", 12, 0, 0, 0},
                      DriveCase{"AtTwiceTheCapABrakeOf48", 24, 0, 0, 48},
                      DriveCase{"FantomDrives2Point6Times", 0, 1, 0, -78},
                      DriveCase{"AtTheFantomCapOf2Point1Times12", 25.2f, 1, 0, 0},
                      DriveCase{"BoostDrivesTwice", 0, 0, 1, -60},
                      DriveCase{"AtTheBoostCapOf1Point6Times12", 19.2f, 0, 1, 0},
                      DriveCase{"TwoOverTheBoostCapBrakes", 21.2f, 0, 1, 8},
                      DriveCase{"FantomWinsOverBoostAtRest", 0, 1, 1, -78},
                      DriveCase{"FantomWinsOverBoostAtTheBoostCap", 19.2f, 1, 1,
                                -78 * (1 - 19.2f / 25.2f)}),
    CaseName());

// A tick takes 1/60 s, twice what is left of the boost, so the drive must already be the plain 30
// and not the boosted 60. The timer has to stop at exactly 0 rather than at -1/120.
TEST_F(BallFixture, TimersRunDownBeforeTheDriveReadsThem) {
    ball.boost_time_left = 1.0 / 120.0;  // runs out inside this tick
    EXPECT_NEAR(force_at({0, 0, 0}).z, -30.0f, 1e-4f);
    EXPECT_EQ(ball.boost_time_left, 0.0);
}

struct ResyncCase : NamedCase<ResyncCase> {
    double target;
    float shift_x;  // the new frame's origin, to the side of the old one
    float yaw;
    // Set when the target, carried over to the new frame, would pass the steering limit, so that
    // the spring force cannot stay the same.
    bool clamped;
};

class FrameResync : public ::testing::Test, public ::testing::WithParamInterface<ResyncCase> {};

// When the frame changes, the ball has to re-express its target in the new frame so that its
// distance to the target stays as it was. With a target of 0, the ball near x 1 and the origin
// shifted by -3, the ball's offset becomes about 4 and the target 3: still one unit to the left,
// so the force does not jump.
TEST_P(FrameResync, SpringForceIsTheSameAcrossASegmentChange) {
    const ResyncCase c = GetParam();
    HeadlessScene scene;
    scene.physics.set_gravity({0, 0, 0});
    auto& track = scene.root().create_child<TrackGenerator>();  // no target: its frame stays put
    auto& ball = scene.root().create_child<Player>();
    ball.track = &track;
    ball.reset_state({1, 0, 0});
    ball.set_frozen(false);
    ball.target_offset = c.target;
    track.current_frame = TrackFrame{};
    // Without this tick the next frame would be the first one after the reset, which is adopted
    // without moving the target.
    scene.run_frame();  // adopts the frame, target untouched
    EXPECT_EQ(ball.target_offset, c.target);

    // Clears the speed gained in the first tick, so that the sideways force compared below comes
    // from the spring alone.
    ball.set_linear_velocity({0, 0, 0});
    // Read after the first tick, since the spring and the drive have already moved the ball a
    // little from where it was reset.
    const glm::vec3 p = ball.global_position();
    const double before = (c.target - p.x) * ball.lane_spring;
    const TrackFrame next{basis::rotation_y(c.yaw), {c.shift_x, 0, -12}};
    track.current_frame = next;
    scene.run_frame();
    // Projected on the new frame's right axis, because the spring pulls across the new frame; this
    // also drops the drive, which is at right angles to it.
    const double after = glm::dot(ball.applied_force(), next.basis[0]);
    if (c.clamped) {
        // From 5 the shift of -3 would put the target at 8, so it is cut to the limit and the pull
        // drops noticeably.
        EXPECT_EQ(std::abs(ball.target_offset), Global::MAX_STEER_OFFSET);
        EXPECT_GT(std::abs(after - before), 1.0);
    } else {
        EXPECT_NEAR(after, before, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameResync,
    ::testing::Values(ResyncCase{"TurnLeft", 3.0, 0.0f, 0.3f, false},
                      ResyncCase{"TurnRightAndShift", -2.0, 1.5f, -0.35f, false},
                      ResyncCase{"ShiftOnTheCentreLine", 0.0, -3.0f, 0.0f, false},
                      ResyncCase{"ShiftPastTheSteerLimitIsCut", 5.0, -3.0f, 0.0f, true}),
    CaseName());

// A reset drops the link to the earlier frame, so the first tick has nothing to convert from.
// Converting there would move a target set between the reset and that tick.
TEST_F(BallFixture, FirstTickAfterAResetAdoptsTheFrameAndKeepsTheTarget) {
    ball.reset_state({2, 0, 0});
    ball.set_frozen(false);
    ball.target_offset = 2.0;
    EXPECT_FALSE(ball.frame_synced());
    scene.run_frame();
    EXPECT_TRUE(ball.frame_synced());
    EXPECT_EQ(ball.target_offset, 2.0);
}

struct LandingCase : NamedCase<LandingCase> {
    int air_ticks;
    bool lands;
    // The strength passed to the landed signal; not looked at when no landing is expected.
    double strength;
};

class Landing : public ::testing::TestWithParam<LandingCase> {};

TEST_P(Landing, SquashOnlyAfterMoreThanPointOneEightSecondsInTheAir) {
    const LandingCase c = GetParam();
    HeadlessScene scene;
    scene.physics.set_gravity({0, 0, 0});
    add_solid(scene.root(), "Floor", CollisionShape::box({4, 1, 4}), {0, -0.5f, 0});
    auto& ball = scene.root().create_child<Player>();
    ball.reset_state({0, 5, 0});
    ball.set_frozen(false);
    std::vector<double> squashes;
    auto connection = ball.landed.connect([&](double strength) { squashes.push_back(strength); });
    // The ball counts air on the tick on which it is put down too, before the step
    // that finds the floor.
    scene.run_ticks(c.air_ticks - 1);
    // There is no gravity to bring the ball down, so it is placed on the floor by hand, which
    // fixes the number of air ticks exactly.
    ball.set_position({0, 0.49f, 0});
    scene.run_ticks(3);
    if (!c.lands) {
        EXPECT_TRUE(squashes.empty());
    } else {
        // Three ticks on the floor may give just one signal, so a ball that stays down must not
        // land again.
        ASSERT_EQ(squashes.size(), 1u);
        EXPECT_NEAR(squashes[0], c.strength, 1e-9);
    }
    EXPECT_EQ(ball.air_time(), 0.0);
}

// Ten ticks are 0.167 s and eleven are 0.183 s, on either side of the 0.18 s threshold. The
// strengths fit 1.5 times the seconds in the air, held between 0.4 and 1: 11 ticks would give
// 0.275 and are raised to 0.4, 30 give 0.75, 40 reach 1.0 and 90 stay there.
INSTANTIATE_TEST_SUITE_P(AirTimes, Landing,
                         ::testing::Values(LandingCase{"TenTicksNone", 10, false, 0},
                                           LandingCase{"ElevenTicksTheLightest", 11, true, 0.4},
                                           LandingCase{"ThirtyTicks", 30, true, 0.75},
                                           LandingCase{"FortyTicksTheFullest", 40, true, 1.0},
                                           LandingCase{"NinetyTicksNoMore", 90, true, 1.0}),
                         CaseName());

// What the ball meets in mid-air: triggers, none of them ground.
enum class Trigger { COIN, ITEM, ARMED_SHIELD };

struct TriggerCase : NamedCase<TriggerCase> {
    Trigger trigger;
};

class AirTimeThroughATrigger : public ::testing::TestWithParam<TriggerCase> {};

// If a trigger counted as ground, touching it would zero the air time, and the landing would come
// early or be too weak.
TEST_P(AirTimeThroughATrigger, KeepsCountingSoTheLandingIsFull) {
    HeadlessScene scene;
    scene.physics.set_gravity({0, 0, 0});
    add_solid(scene.root(), "Floor", CollisionShape::box({4, 1, 4}), {0, -0.5f, 0});
    auto& ball = scene.root().create_child<Player>();
    // Without drive and gravity the ball hangs still, so it stays inside the trigger for all the
    // ticks that follow.
    ball.forward_force = 0.0;
    ball.reset_state({0, 5, 0});
    ball.set_frozen(false);
    std::vector<double> squashes;
    auto connection = ball.landed.connect([&](double strength) { squashes.push_back(strength); });
    scene.run_ticks(9);
    const glm::vec3 at = ball.global_position();
    switch (GetParam().trigger) {
        case Trigger::COIN: {
            auto& coin = scene.root().create_child<Coin>();
            coin.set_global_position(at);
            coin.activate();
            break;
        }
        case Trigger::ITEM: {
            auto& item = scene.root().create_child<PowerUp>();
            item.set_global_position(at);
            item.activate(PowerUp::MAGNET);
            break;
        }
        case Trigger::ARMED_SHIELD: {
            auto& shield = scene.root().create_child<ShieldProjectile>();
            shield.set_global_position(at);
            shield.setup(glm::vec3(0.0f), nullptr);  // it stays around the ball
            shield.arm();
            break;
        }
    }
    scene.run_ticks(20);
    // 9 ticks before the trigger appears and 20 inside it; the tick on which the ball is put down
    // makes it 30, or 0.5 s.
    EXPECT_NEAR(ball.air_time(), 29.0 / 60.0, 1e-9);
    ball.set_position({0, 0.49f, 0});
    scene.run_ticks(3);
    ASSERT_EQ(squashes.size(), 1u);
    EXPECT_NEAR(squashes[0], 0.75, 1e-9) << "30 ticks in the air";
    EXPECT_LT(basis::get_scale(ball._visual_node().basis()).y, 1.0f) << "squashed";
}

INSTANTIATE_TEST_SUITE_P(Triggers, AirTimeThroughATrigger,
                         ::testing::Values(TriggerCase{"Coin", Trigger::COIN},
                                           TriggerCase{"Item", Trigger::ITEM},
                                           TriggerCase{"ArmedShield", Trigger::ARMED_SHIELD}),
                         CaseName());

// The wobble moves the point the spring pulls toward. With the target already at the limit, an
// outward wobble has to be clamped away and just the inward half may show.
TEST_F(BallFixture, QuakeWobbleNeverPushesTheGoalPastTheLimit) {
    ball.quake_time_left = Player::QUAKE_DURATION;
    const double limit = Global::MAX_STEER_OFFSET;
    double largest_wobble = 0.0;
    for (int tick = 0; tick < 200; ++tick) {
        const double side = tick % 2 == 0 ? 1.0 : -1.0;
        ball.target_offset = side * limit;
        // Placed exactly on its target each tick, so any sideways force comes from the wobble, and
        // dividing it by the spring constant gives the wobble's size in units of track.
        ball.set_global_position({static_cast<float>(side * limit), 0, 0});
        const glm::vec3 force = force_at({0, 0, 0});
        // At the limit the pull may only point back inside.
        EXPECT_LE(side * force.x, 1e-3) << "tick " << tick;
        largest_wobble = std::max(largest_wobble, std::abs(force.x) / ball.lane_spring);
    }
    // Without this lower bound the test would also pass if the quake did nothing at all.
    EXPECT_GT(largest_wobble, 0.3) << "the wobble is there, only clamped";
    EXPECT_LE(largest_wobble, Player::QUAKE_WOBBLE + 1e-6);
}

TEST_F(BallFixture, NeverSpinsAboutTheVerticalWhateverItHits) {
    scene.physics.set_gravity({0, -9.8f, 0});
    add_solid(scene.root(), "Floor", CollisionShape::box({40, 1, 40}), {0, -1.0f, 0});
    // The wall is turned by 0.6 rad so that the ball strikes it at a slant, where friction would
    // set it spinning about the vertical.
    auto& wall = add_solid(
        scene.root(), "Wall",
        CollisionShape::box({1, 3, 1}, {basis::rotation_y(0.6f), glm::vec3(0.0f)}), {0.4f, 0, -6});
    ball.reset_state({0, 0, 0});
    ball.set_frozen(false);
    // Starts with a spin about the vertical, which must be gone after the very first tick.
    ball.set_angular_velocity({0, 5, 0});
    bool hit_wall = false;
    for (int tick = 0; tick < 120; ++tick) {
        scene.run_frame();
        hit_wall = hit_wall || ball.is_touching(wall);
        EXPECT_NEAR(ball.angular_velocity().y, 0.0f, 1e-6f) << "tick " << tick;
    }
    // The checks in the loop say nothing about collisions unless the ball really reached the wall
    // within the two seconds.
    EXPECT_TRUE(hit_wall);
}

TEST_F(BallFixture, FrozenBallKeepsItsTimersClockAndAirTime) {
    ball.boost_time_left = 1.0;
    // Five ticks of normal running give the clock, the air time and the boost values that differ
    // from their starting ones; the 30 frozen ticks must then add nothing.
    scene.run_ticks(5);
    const double time = ball.sim_time();
    const double air = ball.air_time();
    ball.set_frozen(true);
    scene.run_ticks(30);
    EXPECT_EQ(ball.sim_time(), time);
    EXPECT_EQ(ball.air_time(), air);
    EXPECT_NEAR(ball.boost_time_left, 1.0 - 5.0 / 60.0, 1e-9);
}

TEST_F(BallFixture, ResetStopsTheBallFrozenAtTheSpawnWithEffectsCleared) {
    ball.set_linear_velocity({3, 1, -9});
    ball.target_offset = 4.0;
    ball.apply_powerup(PowerUp::SHIELD);
    ball.apply_powerup(PowerUp::QUAKE);
    scene.run_ticks(2);
    ball.reset_state({0, 0.6f, 0});
    EXPECT_TRUE(ball.frozen());
    EXPECT_EQ(ball.linear_velocity(), glm::vec3(0.0f));
    EXPECT_EQ(ball.global_position(), glm::vec3(0, 0.6f, 0));
    EXPECT_EQ(ball.target_offset, 0.0);
    EXPECT_FALSE(ball.shield_active);
    EXPECT_EQ(ball.quake_time_left, 0.0);
    // The previous transform must move to the spawn too, or it would still hold the place the ball
    // was in before the reset.
    EXPECT_EQ(ball.previous_global_transform().origin, glm::vec3(0, 0.6f, 0));
    // Even without gravity an unfrozen ball at rest would drive itself forward, so staying put
    // shows that the freeze holds.
    scene.run_ticks(10);
    EXPECT_EQ(ball.global_position(), glm::vec3(0, 0.6f, 0)) << "frozen: held still";
}

}  // namespace
