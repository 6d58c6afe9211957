/*
 * Tests the chase camera by ticking a headless scene and comparing its pose, field of view and
 * shake with values worked out by hand. The fixture puts a ball, a track and a camera under one
 * node; a test changes the track's heading, the ball's motion or the shake, then snaps or ticks
 * the camera and reads it back. A snap sets the pose outright while ticks ease towards it, so many
 * tests snap first to start from a settled state.
 */
#include "game/CameraController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Random.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody3D.h"
#include "game/TrackGenerator.h"
#include "support/HeadlessScene.h"

namespace {

constexpr double TICK = SceneTree::TICK_SECONDS;

void expect_near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The camera follows a rigid ball standing at the spawn point, in a world without
// gravity, so the ball keeps the velocity that a test gives it.
struct Chase : ::testing::Test {
    HeadlessScene scene{false};
    SceneTree& tree = scene.tree;
    RigidBody3D* ball = nullptr;
    TrackGenerator* track = nullptr;
    CameraController* camera = nullptr;

    Chase() {
        // The width of 800 puts the middle of the view at x = 400, which the first snap test
        // expects for the ball.
        tree.input().set_view_size({800.0f, 1280.0f});
        scene.physics.set_gravity({0.0f, 0.0f, 0.0f});
        auto game = std::make_unique<Node>("GameManager");
        ball = &game->create_child<RigidBody3D>("Player");
        ball->add_shape(CollisionShape::sphere(0.5f));
        ball->set_position({0.0f, 0.6f, 0.0f});
        track = &game->create_child<TrackGenerator>();
        camera = &game->create_child<CameraController>();
        camera->set_target(*ball);
        // ShakeOffsetsUseTheAmplitudeBeforeTheDecay seeds its own generator with the same 7 to
        // predict the offsets.
        camera->seed_shake(7);
        tree.root().add_child(std::move(game));
        // Set only after the nodes have entered the tree, so the snap made on entering finds no
        // track. TheFirstSnapOnEnteringUsesHeadingZero depends on this order.
        camera->track = track;
    }
    // The camera looks down its own negative z axis, so the third basis column points backwards.
    glm::vec3 view_axis() const { return -camera->global_transform().basis[2]; }
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i)
            tree.tick();
    }
};

TEST_F(Chase, ASnapAtTheSpawnPointStandsBehindAndAboveTheBall) {
    // The shake and a wrong field of view are set first, so that the snap has something to reset.
    camera->add_shake(1.0f);
    camera->fov_degrees = 90.0f;
    camera->snap_to_target();
    // The camera stands 5 above and 7.5 behind the ball: 0.6 + 5 = 5.6. It looks at a point 1
    // above and 9 ahead of it, (0, 1.6, -9).
    expect_near(camera->global_position(), {0.0f, 5.6f, 7.5f});
    expect_near(view_axis(),
                glm::normalize(glm::vec3(0.0f, 1.6f, -9.0f) - glm::vec3(0.0f, 5.6f, 7.5f)));
    expect_near(camera->global_transform().basis[0], {1.0f, 0.0f, 0.0f});  // no roll
    EXPECT_EQ(camera->fov_degrees, 73.0f);
    EXPECT_EQ(camera->shake(), 0.0f);
    EXPECT_EQ(camera->h_offset, 0.0f);
    EXPECT_EQ(camera->v_offset, 0.0f);
    // The previous pose jumps as well, so blending the two poses would not sweep across the gap.
    EXPECT_EQ(camera->previous_global_transform(), camera->global_transform());
    EXPECT_FLOAT_EQ(camera->screen_position(ball->global_position()).x, 400.0f);
}

TEST_F(Chase, TheFirstSnapOnEnteringUsesHeadingZero) {
    // Made and entered before the track was handed over.
    expect_near(camera->global_position(), {0.0f, 5.6f, 7.5f});
}

TEST_F(Chase, TwoSnapsGiveTheSamePose) {
    track->current_yaw = 0.8;
    track->current_pitch = -0.1;
    camera->snap_to_target();
    const Transform3D first = camera->global_transform();
    camera->snap_to_target();
    EXPECT_EQ(camera->global_transform(), first);
    EXPECT_FLOAT_EQ(camera->yaw(), 0.8f);
    // The camera takes 0.7 of the track's pitch but the whole of its yaw: -0.1 * 0.7 = -0.07.
    EXPECT_FLOAT_EQ(camera->pitch(), -0.07f);
}

TEST_F(Chase, ASnapFollowsTheTrackHeading) {
    track->current_yaw = glm::half_pi<float>();  // turned left: forward is -X
    camera->snap_to_target();
    // A quarter turn to the left carries the offset behind the ball from +Z to +X; the height is
    // unchanged.
    expect_near(camera->global_position(), {7.5f, 5.6f, 0.0f});
    expect_near(view_axis(),
                glm::normalize(glm::vec3(-9.0f, 1.6f, 0.0f) - glm::vec3(7.5f, 5.6f, 0.0f)));
}

TEST_F(Chase, TheYawCrossesPiTheShortWay) {
    track->current_yaw = 3.0;
    camera->snap_to_target();
    track->current_yaw = -3.0;
    tick();
    const float ht = 1.0f - std::exp(-4.0f * static_cast<float>(TICK));
    // Going straight from 3.0 to -3.0 would turn by -6; the short way is +0.283. One tick closes
    // about 6.45 % of it, giving a yaw near 3.018.
    const float gap = glm::two_pi<float>() - 6.0f;  // 0.283
    EXPECT_NEAR(camera->yaw(), 3.0f + gap * ht, 1e-5f);
    tick(600);
    // The yaw runs on past pi to 3.283, the same direction as -3.0, so code that compares it with
    // the track's yaw has to allow for whole turns.
    EXPECT_NEAR(camera->yaw(), -3.0f + glm::two_pi<float>(), 1e-4f);  // not wrapped
}

TEST_F(Chase, PitchSettlesAtItsShareOfTheTrackPitch) {
    camera->snap_to_target();
    track->current_pitch = 0.2;
    tick(600);
    EXPECT_NEAR(camera->pitch(), 0.14f, 1e-5f);
}

TEST_F(Chase, EachTickClosesAFixedShareOfTheGaps) {
    camera->snap_to_target();
    track->current_yaw = 1.0;
    tick();
    EXPECT_NEAR(camera->yaw(), 0.0645f, 1e-4f);  // 1 - e^(-4/60)

    // Back to heading zero and settled, so that the sideways move of the ball is the one gap left
    // to close.
    track->current_yaw = 0.0;
    camera->snap_to_target();
    ball->set_position({1.0f, 0.6f, 0.0f});
    tick();
    // The position closes its gap at rate 7, faster than the heading at rate 4.
    EXPECT_NEAR(camera->global_position().x, 0.1101f, 1e-4f);  // 1 - e^(-7/60)
    // It looks from where it now stands, one unit above and 9 ahead of the ball.
    const glm::vec3 look = ball->global_position() + glm::vec3(0.0f, 1.0f, -9.0f);
    expect_near(view_axis(), glm::normalize(look - camera->global_position()), 1e-5f);
}

TEST_F(Chase, TheViewWidensWithSpeed) {
    camera->snap_to_target();
    // The target is 73 degrees plus half the speed: 12 gives 79 and 18 gives 82. Each case starts
    // where the last one settled, so the third checks narrowing from 82 back to 73.
    const struct {
        glm::vec3 velocity;
        float fov;
    } cases[] = {
        {{0.0f, 0.0f, -12.0f}, 79.0f},
        {{0.0f, 0.0f, -18.0f}, 82.0f},
        {{0.0f, 0.0f, 0.0f}, 73.0f},
    };
    for (const auto& c : cases) {
        ball->set_linear_velocity(c.velocity);
        const float before = camera->fov_degrees;
        tick();
        // One tick closes 8 % of the gap: from 73 towards 79 it reaches 73.48.
        EXPECT_NEAR(camera->fov_degrees, before + (c.fov - before) * 0.08f, 1e-4f);
        tick(300);
        EXPECT_NEAR(camera->fov_degrees, c.fov, 1e-3f);
    }
}

TEST_F(Chase, ATargetThatIsNoBodyKeepsTheFieldOfView) {
    // A plain Node3D has no velocity to read, so the 60 set below must survive the ticks
    // untouched.
    Node3D& marker = tree.root().create_child<Node3D>("Marker");
    camera->set_target(marker);
    ASSERT_EQ(camera->target(), &marker);
    camera->fov_degrees = 60.0f;
    tick(10);
    EXPECT_EQ(camera->fov_degrees, 60.0f);
}

TEST_F(Chase, AFullShakeLasts64TicksWithinItsSpread) {
    camera->snap_to_target();
    camera->add_shake(1.0f);
    int shaking = 0;
    // Holds the amplitude from before the coming tick, since that is what the tick scales its
    // offsets by; it is refreshed only after the checks. The bound 0.35 is half the full spread of
    // 0.7.
    float amplitude = camera->shake();
    for (int i = 0; i < 100; ++i) {
        tick();
        if (camera->h_offset != 0.0f || camera->v_offset != 0.0f) {
            ++shaking;
            EXPECT_LE(std::abs(camera->h_offset), 0.35f * amplitude);
            EXPECT_LE(std::abs(camera->v_offset), 0.35f * amplitude);
        }
        amplitude = camera->shake();
        // After six ticks the amplitude is e^(-0.5), about 0.61. Adding a weaker 0.45 leaves it as
        // it is: shakes do not sum, and the stronger one wins.
        if (i == 5) {
            ASSERT_GT(amplitude, 0.45f);
            camera->add_shake(0.45f);
            EXPECT_EQ(camera->shake(), amplitude);
        }
    }
    // Each tick multiplies the amplitude by e^(-5/60). The 64th tick still uses about 0.0052; the
    // decay after it would give 0.0048, and by then the shake is cut to exactly zero.
    EXPECT_EQ(shaking, 64);
    EXPECT_EQ(camera->shake(), 0.0f);
    EXPECT_EQ(camera->h_offset, 0.0f);
}

// h from the first draw and v from the second, both scaled by the amplitude before
// the tick's decay.
TEST_F(Chase, ShakeOffsetsUseTheAmplitudeBeforeTheDecay) {
    camera->snap_to_target();
    camera->add_shake(1.0f);
    // Stays in step with the camera only while the camera draws exactly twice a tick and a snap
    // draws nothing.
    Random draws(7);
    float amplitude = 1.0f;
    for (int i = 0; i < 3; ++i) {
        tick();
        const float h = static_cast<float>(draws.randf() - 0.5) * amplitude * 0.7f;
        const float v = static_cast<float>(draws.randf() - 0.5) * amplitude * 0.7f;
        EXPECT_FLOAT_EQ(camera->h_offset, h) << "tick " << i;
        EXPECT_FLOAT_EQ(camera->v_offset, v) << "tick " << i;
        amplitude *= std::exp(-5.0f * static_cast<float>(TICK));
        EXPECT_FLOAT_EQ(camera->shake(), amplitude);
    }
}

TEST_F(Chase, ShakeMovesThePointOfViewNotTheCamera) {
    camera->snap_to_target();
    camera->add_shake(1.0f);
    tick();
    const Transform3D pose = camera->global_transform();
    // The last column of the inverted view matrix is the eye's position in the world.
    const glm::vec3 eye = glm::vec3(glm::inverse(camera->view(pose))[3]);
    // The offsets run along the camera's own right and up axes, not those of the world.
    const glm::vec3 shift = pose.basis[0] * camera->h_offset + pose.basis[1] * camera->v_offset;
    expect_near(eye, pose.origin + shift);
    camera->snap_to_target();  // a snap ends the shake at once
    EXPECT_EQ(camera->shake(), 0.0f);
    EXPECT_EQ(camera->h_offset, 0.0f);
    EXPECT_EQ(camera->v_offset, 0.0f);
}

TEST_F(Chase, WithoutATargetTheCameraStaysPut) {
    auto& lone = tree.root().create_child<CameraController>("Lone");
    lone.track = track;
    lone.set_global_position({1.0f, 2.0f, 3.0f});
    // With no target, neither the snap nor the ticks clear or decay this shake, so it still reads
    // 0.6 at the end.
    lone.add_shake(0.6f);
    lone.snap_to_target();
    tick(5);
    expect_near(lone.global_position(), {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(lone.shake(), 0.6f);
}

TEST_F(Chase, WithoutATrackTheHeadingHoldsAndASnapZeroesIt) {
    track->current_yaw = 1.0;
    camera->snap_to_target();
    camera->track = nullptr;
    tick(10);
    EXPECT_FLOAT_EQ(camera->yaw(), 1.0f);
    // Ticks keep the last heading when the track is gone, but a snap starts again from zero.
    camera->snap_to_target();
    EXPECT_EQ(camera->yaw(), 0.0f);
}

}  // namespace

TEST_F(Chase, WithReducedMotionTheViewNeitherShakesNorWidensAndTheSettingAppliesAtOnce) {
    bool reduced = true;
    // The camera keeps the pointer and reads the flag as it ticks, so changing the local later is
    // enough, and the local must outlive the ticks.
    camera->reduced_motion = &reduced;
    camera->snap_to_target();
    ball->set_linear_velocity({0.0f, 0.0f, -18.0f});
    camera->add_shake(1.0f);
    for (int i = 0; i < 120; ++i) {
        tick();
        ASSERT_EQ(camera->h_offset, 0.0f) << "tick " << i;
        ASSERT_EQ(camera->v_offset, 0.0f) << "tick " << i;
        ASSERT_FLOAT_EQ(camera->fov_degrees, 73.0f) << "tick " << i;
    }

    reduced = false;
    camera->add_shake(1.0f);
    // Sixty ticks bring the view to about 81.9 degrees and stop short of the 64 that a full shake
    // lasts, so both effects are still under way when the setting is turned on.
    tick(60);
    EXPECT_GT(camera->fov_degrees, 80.0f);
    EXPECT_GT(camera->shake(), 0.0f);

    // Turned on mid-way: the shake stops at once and the view eases back.
    reduced = true;
    tick();
    EXPECT_EQ(camera->h_offset, 0.0f);
    EXPECT_EQ(camera->shake(), 0.0f);
    tick(300);
    EXPECT_NEAR(camera->fov_degrees, 73.0f, 1e-3f);
}
