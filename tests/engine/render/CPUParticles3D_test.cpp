/*
 * Drives a particle emitter through simulated frames and checks its births, deaths, motion and
 * transforms. The fixture places one emitter under the root of a tree; a test sets its fields,
 * advances time with run() and then reads the live count or the particle pool. Time moves only
 * through process_frame, and the emitter is seeded, so each run repeats the same way.
 */
#include "engine/render/CPUParticles3D.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The members depend on each other in this order: the tree takes the clock, and the emitter is a
// reference to a node that the tree's root owns.
struct ParticlesFixture : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    CPUParticles3D& emitter = tree.root().create_child<CPUParticles3D>();

    ParticlesFixture() { emitter.seed(7); }

    void run(double seconds) {
        // Rounded, not truncated: a quotient such as 0.7 / FRAME may land just under 42 and would
        // lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i)
            tree.process_frame(FRAME);
    }
};

}  // namespace

TEST_F(ParticlesFixture, ContinuousEmissionSpreadsBirthsOverTheLifetime) {
    emitter.set_amount(10);
    emitter.lifetime = 1.0f;
    run(0.55);
    EXPECT_EQ(emitter.live_count(), 6);  // born at 0, 0.1, ... 0.5
    run(2.0);
    EXPECT_EQ(emitter.live_count(), 10) << "each slot is born again as it dies";
}

TEST_F(ParticlesFixture, AOneShotBurstFiresEveryParticleAtOnceThenStops) {
    emitter.set_amount(26);
    emitter.lifetime = 0.7f;
    emitter.one_shot = true;
    // Full explosiveness puts all births at the start of the cycle, so one frame is enough to see
    // the 26.
    emitter.explosiveness = 1.0f;
    run(FRAME);
    EXPECT_EQ(emitter.live_count(), 26);
    EXPECT_TRUE(emitter.emitting());
    run(0.7);
    EXPECT_FALSE(emitter.emitting());
    // A few more frames let the last particles die, since emission may end on the very frame in
    // which they are still counted.
    run(0.1);
    EXPECT_EQ(emitter.live_count(), 0);
    emitter.restart();
    run(FRAME);
    EXPECT_EQ(emitter.live_count(), 26) << "a restart fires again";
}

TEST_F(ParticlesFixture, SwitchedOffLiveParticlesFinishAndNoneAreBorn) {
    emitter.set_amount(4);
    emitter.lifetime = 0.5f;
    run(0.4);
    const int live = emitter.live_count();
    EXPECT_GT(live, 0);
    // Switching off stops births only. The live ones may use up the rest of their 0.5 seconds,
    // which the run below covers.
    emitter.set_emitting(false);
    run(FRAME);
    EXPECT_LE(emitter.live_count(), live);
    run(0.5);
    EXPECT_EQ(emitter.live_count(), 0);
}

TEST_F(ParticlesFixture, TheLiveCountAgreesWithThePoolThroughEveryChange) {
    // Staggered births with a short life: slots are born again while, or just after,
    // their last particle dies.
    emitter.set_amount(26);
    emitter.lifetime = 0.45f;
    emitter.explosiveness = 0.35f;
    // Counts the pool's flags one by one, independently of the figure live_count() reports.
    const auto alive_in_pool = [&] {
        int alive = 0;
        for (const CPUParticles3D::Particle& particle : emitter.particles())
            alive += particle.alive ? 1 : 0;
        return alive;
    };
    const auto run_checked = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / FRAME)); ++i) {
            tree.process_frame(FRAME);
            // A failed ASSERT leaves just this lambda, so the test body goes on with its next
            // step.
            ASSERT_EQ(emitter.live_count(), alive_in_pool());
        }
    };
    run_checked(1.0);
    EXPECT_GT(emitter.live_count(), 0);
    // Switched off and on while they live: the new cycle is born into live slots.
    emitter.set_emitting(false);
    run_checked(3 * FRAME);
    emitter.set_emitting(true);
    run_checked(0.3);
    emitter.set_emitting(false);
    run_checked(0.6);
    EXPECT_EQ(emitter.live_count(), 0);
    run_checked(0.2);  // idle
    emitter.set_emitting(true);
    run_checked(0.2);
    EXPECT_GT(emitter.live_count(), 0) << "switched on again after idling, it emits";
    emitter.restart();
    // No frame runs between the restart and this check, so the pool must be emptied by the call
    // itself; set_amount is held to the same below.
    EXPECT_EQ(emitter.live_count(), 0);
    run_checked(0.3);
    emitter.set_amount(5);
    EXPECT_EQ(emitter.live_count(), 0);
    run_checked(0.5);
    EXPECT_EQ(emitter.live_count(), alive_in_pool());
}

TEST_F(ParticlesFixture, ParticlesFlyWithTheirSpeedAndFallWithGravity) {
    emitter.set_amount(1);
    emitter.lifetime = 2.0f;
    emitter.direction = {0, 1, 0};
    emitter.spread_degrees = 0.0f;
    emitter.initial_velocity_min = emitter.initial_velocity_max = 4.0f;
    emitter.gravity = {0, -22, 0};
    emitter.set_position({1, 2, 3});
    run(0.3);
    const auto& particle = emitter.particles()[0];
    const float t = 0.3f;
    // With y = 2 + 4t - 11t², t = 0.3 gives 2 + 1.2 - 0.99 = 2.21, and the speed below is 4 - 6.6
    // = -2.6. The tolerance leaves room for stepping in whole frames.
    EXPECT_NEAR(particle.position.y, 2.0f + 4.0f * t - 11.0f * t * t, 0.1f);
    EXPECT_NEAR(particle.position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(particle.velocity.y, 4.0f - 22.0f * t, 0.05f);
}

TEST_F(ParticlesFixture, DirectionsStayWithinTheSpreadTurnedWithTheEmitter) {
    emitter.set_amount(400);
    emitter.lifetime = 10.0f;
    emitter.explosiveness = 1.0f;
    emitter.direction = {0, 0, 1};
    emitter.spread_degrees = 20.0f;
    emitter.initial_velocity_min = emitter.initial_velocity_max = 1.0f;
    emitter.gravity = {0, 0, 0};
    emitter.set_basis(basis::rotation_y(1.5707963f));  // local +Z is world +X
    run(FRAME);
    float widest = 0.0f;
    for (const auto& particle : emitter.particles()) {
        // The cone's axis is world +X after the turn, so the x component of a unit velocity is the
        // cosine of its angle. Rounding can push it just past 1, where acos gives NaN, hence the
        // clamp.
        const float angle = std::acos(std::clamp(glm::normalize(particle.velocity).x, -1.0f, 1.0f));
        widest = std::max(widest, angle);
    }
    EXPECT_LE(widest, glm::radians(20.0f) + 1e-3f);
    // A lower bound as well: 400 particles must fill the cone nearly to its edge, not merely stay
    // near the axis.
    EXPECT_GT(widest, glm::radians(15.0f));
}

TEST_F(ParticlesFixture, WorldSpaceParticlesStayBehindLocalOnesFollow) {
    emitter.set_amount(1);
    emitter.lifetime = 5.0f;
    emitter.gravity = {0, 0, 0};
    run(FRAME);
    emitter.set_position({10, 0, 0});
    const auto& particle = emitter.particles()[0];
    // The same moved transform is passed in both halves. The world-space particle ignores it and
    // stays at x = 0, and the local one is carried to 10.
    const Transform3D moved = emitter.global_transform();
    EXPECT_NEAR(emitter.particle_transform(particle, moved)[3].x, 0.0f, 1e-4f);
    emitter.local_coords = true;
    // Restarted so that the particle measured next is born under the new setting.
    emitter.restart();
    run(FRAME);
    EXPECT_NEAR(emitter.particle_transform(emitter.particles()[0], moved)[3].x, 10.0f, 1e-4f);
}

TEST_F(ParticlesFixture, ParticlesShrinkLinearlyOverTheirLife) {
    emitter.set_amount(1);
    emitter.lifetime = 1.0f;
    emitter.scale_amount_min = emitter.scale_amount_max = 0.5f;
    emitter.scale_at_end = 0.0f;
    emitter.gravity = {0, 0, 0};
    run(0.5);
    const auto& particle = emitter.particles()[0];
    const glm::mat4 transform = emitter.particle_transform(particle, emitter.global_transform());
    // The length of the first column is the scale along x. At age 0.5 it is half of 0.5, so 0.25.
    EXPECT_NEAR(glm::length(glm::vec3(transform[0])), 0.5f * (1.0f - particle.age), 1e-4f);
    EXPECT_NEAR(particle.age, 0.5f, 0.02f);
}

TEST_F(ParticlesFixture, APausedTreeHoldsTheParticlesStill) {
    emitter.set_amount(3);
    emitter.lifetime = 1.0f;
    run(0.2);
    const auto before = emitter.particles()[0].position;
    const float age = emitter.particles()[0].age;
    tree.set_paused(true);
    run(0.5);
    EXPECT_EQ(emitter.particles()[0].position, before);
    EXPECT_EQ(emitter.particles()[0].age, age);
}
