/*
 * Flies shield projectiles through a headless physics scene and checks their arming, smashing,
 * fading, steering and end. The fixture counts obstacle_smashed signals, places guard blocks and
 * throws projectiles; the tests then advance the scene in ticks of a sixtieth of a second.
 * Expected positions come from a speed of 35 units a second, and expected fades from a distance
 * that starts to count at 22 units and ends at 42.
 */
#include "game/ShieldProjectile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/Camera3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "game/CollisionLayers.h"
#include "game/Obstacle.h"
#include "game/TrackGenerator.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/HeadlessScene.h"

namespace {

constexpr double TICK = 1.0 / 60.0;

struct ProjectileFixture : ::testing::Test {
    HeadlessScene scene;
    Random rng{5};
    int smashed = 0;
    // Declared after the counter its handler writes to, so it is destroyed before that counter.
    Signal<>::Connection smash_connection =
        signal_bus().obstacle_smashed.connect([this] { ++smashed; });

    // With no gravity, nothing falls out of the place a test gave it while the ticks run.
    void SetUp() override { scene.physics.set_gravity({0, 0, 0}); }

    // A guard block whose box (1.8 x 1.8 x 1.4) is centred on `centre`.
    Obstacle& add_obstacle(const glm::vec3& centre) {
        auto obstacle = std::make_unique<Obstacle>();
        // On its layer, as the track lays it.
        obstacle->set_collision_layer(collision_layers::OBSTACLE);
        obstacle->set_collision_mask(collision_layers::BALL);
        // An obstacle's origin lies at the bottom of its box, so it is set half the height of 1.8
        // below the wanted centre.
        obstacle->set_position(centre - glm::vec3(0.0f, 0.9f, 0.0f));
        // add_child takes over the ownership; from here on only the returned reference may be
        // used, as the moved pointer is empty.
        Obstacle& ref = scene.root().add_child(std::move(obstacle));
        ref.activate(Obstacle::GUARDBLOCK, rng);
        return ref;
    }
    // A zero direction is allowed: the tests use it for a projectile that overlaps its obstacle
    // from the start.
    ShieldProjectile& throw_at(const glm::vec3& at, const glm::vec3& direction,
                               TrackGenerator* track = nullptr, float lateral = 0.0f) {
        auto& projectile = scene.root().add_child(std::make_unique<ShieldProjectile>());
        projectile.set_global_position(at);
        projectile.setup(direction, track, lateral);
        return projectile;
    }
};

}  // namespace

TEST_F(ProjectileFixture, ArmsAfterItsDelayAndThenSmashesWhatItOverlaps) {
    Obstacle& obstacle = add_obstacle({0, 0, -3});
    ShieldProjectile& projectile = throw_at({0, 0, -3}, glm::vec3(0.0f));
    scene.run_ticks(6);  // 0.1 s
    EXPECT_FALSE(projectile.armed());
    EXPECT_EQ(smashed, 0);
    EXPECT_TRUE(obstacle.visible());
    // The limit of 20 ticks comes on top of the 6 already run, so arming and smashing must happen
    // within 26 ticks, about 0.43 s.
    ASSERT_TRUE(scene.run_until([&] { return smashed > 0; }, 20));
    EXPECT_TRUE(projectile.armed());
    EXPECT_FALSE(projectile.alive());
    // A smashed obstacle is hidden, not freed, so the reference can still be read.
    EXPECT_FALSE(obstacle.visible());
}

TEST_F(ProjectileFixture, SmashesOnlyTheFirstOfTwoObstaclesTouchedTogether) {
    // The boxes are 1.8 wide and their centres 1.4 apart, so they share the strip from x = -0.2 to
    // 0.2, where the projectile sits. Which one goes first is left open.
    Obstacle& left = add_obstacle({-0.7f, 0, -3});
    Obstacle& right = add_obstacle({0.7f, 0, -3});
    throw_at({0, 0, -3}, glm::vec3(0.0f));
    scene.run_ticks(30);
    EXPECT_EQ(smashed, 1);
    EXPECT_NE(left.visible(), right.visible()) << "exactly one of them is gone";
}

TEST_F(ProjectileFixture, FadedOutBeyondFortyTwoUnitsYetStillSmashes) {
    auto& camera = scene.root().create_child<Camera3D>("Camera");
    camera.set_position({0, 0, 0});
    // The near face is at z = -59.3, so the projectile has at most 15.3 units to fly from -44. At
    // 35 units a second that takes about 27 ticks, well inside the limit of 60 below.
    Obstacle& obstacle = add_obstacle({0, 0, -60});
    ShieldProjectile& projectile = throw_at({0, 0, -44}, {0, 0, -1});
    scene.run_ticks(2);
    EXPECT_FLOAT_EQ(projectile.material().albedo_color.a, 0.0f);
    EXPECT_FLOAT_EQ(projectile.material().emission_energy, 0.0f);
    EXPECT_NEAR(glm::length(projectile.visual().basis()[0]), 0.0f, 1e-6f);
    // The picture may shrink to nothing, but the trigger shape keeps a smallest scale; without it
    // the faded projectile would have no size to hit with.
    EXPECT_FLOAT_EQ(projectile.shape_scale(0).x, ShieldProjectile::MIN_TRIGGER_SCALE);
    ASSERT_TRUE(scene.run_until([&] { return smashed > 0; }, 60));
    EXPECT_FALSE(obstacle.visible());
}

TEST_F(ProjectileFixture, WithoutCameraFadesByDistanceFromItsStart) {
    ShieldProjectile& projectile = throw_at({0, 0, 0}, {0, 0, -1});
    // 32 units out: half way through the fade.
    const int ticks = static_cast<int>(std::round(32.0 / (ShieldProjectile::SPEED * TICK)));
    // 32 units at 35 a second is 54.86 ticks, rounded to 55. The projectile therefore stops a
    // little off 32, which is why the expected fade is worked out from the distance it really
    // covered.
    scene.run_ticks(ticks);
    const float dist = glm::length(projectile.global_position());
    const float fade = 1.0f - (dist - 22.0f) / 20.0f;
    EXPECT_NEAR(projectile.material().albedo_color.a, 0.8f * fade, 1e-4f);
    EXPECT_NEAR(projectile.material().emission_energy, 3.0f * fade, 1e-4f);
    EXPECT_NEAR(projectile.shape_scale(0).x, fade, 1e-4f);
}

TEST_F(ProjectileFixture, WithoutTrackFliesStraightAlongTheThrow) {
    ShieldProjectile& projectile = throw_at({1, 2, 3}, {3, 0, -4});
    scene.run_ticks(60);
    // The throw (3, 0, -4) has length 5 and is normalised to (0.6, 0, -0.8), so its length does
    // not change the speed: one second covers 21 units in x and -28 in z.
    const glm::vec3 travelled = projectile.global_position() - glm::vec3(1, 2, 3);
    EXPECT_NEAR(travelled.x, 35.0f * 0.6f, 1e-3f);
    EXPECT_NEAR(travelled.y, 0.0f, 1e-5f);
    EXPECT_NEAR(travelled.z, -35.0f * 0.8f, 1e-3f);
}

TEST_F(ProjectileFixture, EasesAFifthOfTheLateralGapPerTickOnAStraightTrack) {
    auto& track = scene.root().create_child<TrackGenerator>();
    track.build_world();
    // On the straight start, in the right lane, steering to the left lane.
    ShieldProjectile& projectile = throw_at({2.2f, 0.5f, 4.0f}, {0, 0, -1}, &track, -2.2f);
    const float gap0 = 4.4f;
    scene.run_ticks(10);
    // Each tick leaves 0.8 of the gap, so after 10 ticks about 0.107 of it remains, 0.47 units,
    // and after 20 about 0.0115.
    EXPECT_NEAR((projectile.global_position().x + 2.2f) / gap0, std::pow(0.8f, 10), 1e-3f);
    scene.run_ticks(10);
    EXPECT_NEAR((projectile.global_position().x + 2.2f) / gap0, std::pow(0.8f, 20), 1e-3f);
    EXPECT_NEAR(projectile.global_position().z, 4.0f - 35.0f * 20 * TICK, 1e-3f);
}

TEST_F(ProjectileFixture, EndsOnItsOwnAfterItsLifetime) {
    const std::size_t before = Node::instance_count();
    throw_at({0, 0, 0}, {0, 0, -1});
    EXPECT_GT(Node::instance_count(), before);
    // The 5 extra ticks absorb rounding in the conversion from seconds. The projectile is gone by
    // then, so the reference from throw_at is not kept.
    scene.run_ticks(static_cast<int>((ShieldProjectile::LIFETIME + 0.2) / TICK) + 5);
    EXPECT_EQ(Node::instance_count(), before);
}
