/*
 * Tests the life of an Obstacle inside a headless scene that is stepped tick by tick. Activating a
 * type places its visual at once and starts the spawn animation, while the change of collision
 * shape shows only after the next step, so most tests run ticks between an action and its check.
 * Motion is compared with times and speeds worked out from the tick length, and small trigger
 * areas show where collision really reaches. Random draws come from seeded generators. Model files
 * are written to a temporary asset folder, which is otherwise empty and leaves the built-in shapes
 * in use.
 */
#include "game/Obstacle.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/assets/AssetRoot.h"
#include "engine/core/BasisParts.h"
#include "engine/core/Random.h"
#include "engine/physics/Area3D.h"
#include "engine/render/MeshInstance3D.h"
#include "game/CollisionLayers.h"
#include "support/HeadlessScene.h"
#include "support/ModelFixtures.h"

namespace {

constexpr float TAU = glm::two_pi<float>();
// Ten ticks make 1/6 s, so tick counts below divide by 60 to give seconds.
constexpr double TICK = SceneTree::TICK_SECONDS;

class ObstacleTest : public testing::Test {
protected:
    // Loaded model scenes and tinted materials are static, so models from one test's folder would
    // otherwise carry over into the next.
    void TearDown() override { Obstacle::clear_class_caches(); }

    // An obstacle in lane 2 of a segment at the origin.
    Obstacle& make_obstacle() {
        auto obstacle = std::make_unique<Obstacle>();
        obstacle->set_position({2.2f, 0.0f, 0.0f});
        return scene.root().add_child(std::move(obstacle));
    }

    // A small trigger that tells whether the obstacle's collision reaches a point.
    Area3D& make_probe(const glm::vec3& at, float radius = 0.05f) {
        // It only looks for the obstacle layer, so other bodies in the scene cannot set it off.
        auto& probe = scene.root().create_child<Area3D>("Probe");
        probe.add_shape(CollisionShape::sphere(radius));
        probe.set_collision_mask(collision_layers::OBSTACLE);
        probe.set_position(at);
        return probe;
    }

    int enabled_shapes(const Obstacle& obstacle) const {
        int count = 0;
        for (int i = 0; i < obstacle.shape_count(); ++i)
            count += obstacle.shape_enabled(i);
        return count;
    }

    // The order of these members matters: the asset root needs the folder's path, and the scene is
    // destroyed first, while both still exist.
    const TempDir assets;  // no models: the built-in shapes
    const ScopedAssetRoot root{assets.path()};
    HeadlessScene scene;
    Random rng{1234};
};

}  // namespace

// There is one collision shape per type from the start, and activation only switches between them.
// None may be enabled before the first activation.
TEST_F(ObstacleTest, StartsInactiveTaggedAndWithAllSixShapes) {
    Obstacle& obstacle = make_obstacle();
    EXPECT_TRUE(obstacle.has_tag("obstacle"));
    EXPECT_FALSE(obstacle.visible());
    EXPECT_FALSE(obstacle.uses_models());
    EXPECT_EQ(obstacle.shape_count(), Obstacle::TYPE_COUNT);
    EXPECT_EQ(enabled_shapes(obstacle), 0);
}

TEST_F(ObstacleTest, ActivationShowsOneTypeAndCollidesFromTheNextStep) {
    const struct {
        Obstacle::Type type;
        glm::vec3 rest;
    } cases[] = {
        {Obstacle::ASTEROID, {0, 0.85f, 0}}, {Obstacle::CRYSTAL, {0, 0.9f, 0}},
        {Obstacle::BEAM, {0, 0.55f, 0}},     {Obstacle::SLIDER, {0, 0.6f, 0}},
        {Obstacle::CRUSHER, {0, 0.92f, 0}},  {Obstacle::GUARDBLOCK, {0, 0.9f, 0}},
    };
    Obstacle& obstacle = make_obstacle();
    // The obstacle is not deactivated between types, so each round also checks that the previous
    // type's shape and visual are switched off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        obstacle.activate(c.type, rng);
        EXPECT_TRUE(obstacle.visible());
        EXPECT_EQ(obstacle.rest_position(c.type), c.rest);
        EXPECT_FALSE(obstacle.shape_enabled(obstacle.collision_shape_index(c.type)))
            << "collision waits for the step";
        scene.run_ticks(1);
        EXPECT_EQ(enabled_shapes(obstacle), 1);
        EXPECT_TRUE(obstacle.shape_enabled(obstacle.collision_shape_index(c.type)));
        Node3D* visual = obstacle.active_visual();
        ASSERT_NE(visual, nullptr);
        EXPECT_TRUE(visual->visible());
        int shown = 0;
        for (std::size_t i = 0; i < obstacle.child_count(); ++i) {
            // The shade is shown under each type, so it is left out of the count of type visuals.
            if (obstacle.child(i)->name() == "Shade") continue;
            shown += obstacle.child(i)->as_node3d()->visible();
        }
        EXPECT_EQ(shown, 1) << "only the active type's mesh shows";
        EXPECT_TRUE(obstacle.get_node_as<Node3D>("Shade")->visible()) << "on its pool of shade";
    }
    obstacle.deactivate();
    EXPECT_FALSE(obstacle.visible());
    // Disabling the shape is also checked only after a step, as enabling is.
    scene.run_ticks(1);
    EXPECT_EQ(enabled_shapes(obstacle), 0);
}

TEST_F(ObstacleTest, SpawnDropsAndGrowsExceptCrusherAndGuardBlock) {
    const struct {
        Obstacle::Type type;
        bool drops;
    } cases[] = {
        {Obstacle::ASTEROID, true}, {Obstacle::CRYSTAL, true},  {Obstacle::BEAM, true},
        {Obstacle::SLIDER, true},   {Obstacle::CRUSHER, false}, {Obstacle::GUARDBLOCK, false},
    };
    Obstacle& obstacle = make_obstacle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        obstacle.activate(c.type, rng);
        Node3D& visual = *obstacle.active_visual();
        const glm::vec3 rest = obstacle.rest_position(c.type);
        // The spawn starts at a quarter of full size, and the types that drop start 2.6 above
        // their rest height.
        EXPECT_NEAR(basis::get_scale(visual.basis()).x, 0.25f, 1e-5f);
        EXPECT_NEAR(visual.position().y, rest.y + (c.drops ? 2.6f : 0.0f), 1e-5f);
        scene.run_ticks(10);  // 1/6 s: half way, overshooting in size
        if (c.drops) {
            EXPECT_GT(visual.position().y, rest.y + 0.1f);
            EXPECT_LT(visual.position().y, rest.y + 1.0f);
        }
        EXPECT_GT(basis::get_scale(visual.basis()).x, 0.6f);
        // 22 ticks in all are about 0.37 s, just past the end of the spawn.
        scene.run_ticks(12);  // past 0.34 s
        EXPECT_FALSE(obstacle.spawn_animating());
        EXPECT_NEAR(basis::get_scale(visual.basis()).x, 1.0f, 1e-5f);
        // The crusher's height follows its own cycle after the spawn, so it need not be at rest
        // here.
        if (c.type != Obstacle::CRUSHER) {
            EXPECT_NEAR(visual.position().y, rest.y, 1e-5f);
        }
    }
}

TEST_F(ObstacleTest, ActivatingAgainRestartsTheSpawnAndDrawsANewPhase) {
    Obstacle& obstacle = make_obstacle();
    obstacle.activate(Obstacle::SLIDER, rng);
    scene.run_ticks(30);
    const float x_before = obstacle.position().x;
    obstacle.activate(Obstacle::SLIDER, rng);
    EXPECT_NEAR(basis::get_scale(obstacle.active_visual()->basis()).x, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(obstacle.position().x, 2.2f) << "back at its lane centre";
    scene.run_ticks(30);
    // Both runs last 30 ticks from the same centre, so only the newly drawn phase can make the
    // positions differ.
    EXPECT_NE(obstacle.position().x, x_before);
}

// Two generators with the same seed run side by side: one is read by hand in the expected order,
// the other is given to activate. If activate drew in another order or number, the values or the
// next draw would no longer match.
TEST_F(ObstacleTest, DrawsPhaseThenSpinSignThenTurnForABeam) {
    Random expected(99), given(99);
    const double phase = expected.randf();
    const double sign = expected.randf();
    const double turn = expected.randf();
    const double next = expected.randf();
    Obstacle& obstacle = make_obstacle();
    obstacle.activate(Obstacle::BEAM, given);
    EXPECT_FLOAT_EQ(obstacle.spin_speed(), sign < 0.5 ? 3.4f : -3.4f);
    // The angle is read back between -pi and pi, so the expected one is wrapped likewise: a draw
    // of 0.75 is 4.71 rad and reads as -1.57.
    EXPECT_NEAR(basis::get_euler(obstacle.basis()).y,
                std::remainder(static_cast<float>(turn) * TAU, TAU), 1e-4f);
    EXPECT_EQ(given.randf(), next) << "three draws, no more";
    (void)phase;

    // An asteroid draws a phase and a turn but no spin sign, so its turn is the second value. Its
    // spin speed must be 0 although the beam before it left one.
    Random asteroid_expected(5), asteroid_given(5);
    asteroid_expected.randf();
    const double asteroid_turn = asteroid_expected.randf();
    obstacle.activate(Obstacle::ASTEROID, asteroid_given);
    EXPECT_NEAR(basis::get_euler(obstacle.basis()).y,
                std::remainder(static_cast<float>(asteroid_turn) * TAU, TAU), 1e-4f);
    EXPECT_EQ(asteroid_given.randf(), asteroid_expected.randf());
    EXPECT_FLOAT_EQ(obstacle.spin_speed(), 0.0f);
}

TEST_F(ObstacleTest, BeamSpinsAndItsCollisionBoxSpinsWithIt) {
    Obstacle& obstacle = make_obstacle();
    obstacle.activate(Obstacle::BEAM, rng);
    const float speed = obstacle.spin_speed();
    EXPECT_EQ(std::abs(speed), 3.4f);
    // A probe near the beam's tip: the box reaches it twice per turn, as a long box does.
    Area3D& probe = make_probe({2.2f + 1.15f, 0.55f, 0.0f});
    const float start = basis::get_euler(obstacle.basis()).y;
    int touching = 0, apart = 0;
    const int ticks = 111;  // about one turn at 3.4 rad/s
    for (int i = 0; i < ticks; ++i) {
        scene.run_ticks(1);
        const float angle = basis::get_euler(obstacle.basis()).y;
        // The beam turns 3.4 / 60 = 0.057 rad per tick and this window is about 0.1 rad wide, so a
        // pass cannot slip between two ticks.
        const bool along_x = std::abs(std::sin(angle)) < 0.05f;
        // Within about 17 degrees of pointing straight across, where the box must miss the probe.
        // Angles between the two windows are not judged, as contact there depends on the box's
        // width.
        const bool across = std::abs(std::cos(angle)) < 0.3f;
        const bool touches = probe.is_touching(obstacle);
        if (along_x) {
            ++touching;
            EXPECT_TRUE(touches) << "angle " << angle;
        }
        if (across) {
            ++apart;
            EXPECT_FALSE(touches) << "angle " << angle;
        }
    }
    // Both counts must be above zero, or the checks in the loop would pass without having run.
    EXPECT_GT(touching, 0);
    EXPECT_GT(apart, 0);
    const float turned = std::remainder(start + speed * static_cast<float>(ticks * TICK), TAU);
    // The difference is wrapped again, so that angles just either side of pi count as close.
    EXPECT_NEAR(std::remainder(basis::get_euler(obstacle.basis()).y - turned, TAU), 0.0f, 1e-3f);
}

TEST_F(ObstacleTest, SliderDeactivatedMidSlideIsBackAtItsLaneCentre) {
    Obstacle& obstacle = make_obstacle();
    obstacle.activate(Obstacle::SLIDER, rng);
    // The phase is random, so the test waits for a clear offset, for at most 200 ticks, instead of
    // relying on a fixed time.
    scene.run_until([&] { return std::abs(obstacle.position().x - 2.2f) > 0.5f; }, 200);
    ASSERT_GT(std::abs(obstacle.position().x - 2.2f), 0.5f);
    obstacle.deactivate();
    // Deactivating restores the position at once, with no step in between.
    EXPECT_EQ(obstacle.position(), glm::vec3(2.2f, 0.0f, 0.0f));
    EXPECT_EQ(obstacle.basis(), glm::mat3(1.0f));
    scene.run_ticks(5);
    EXPECT_EQ(obstacle.position(), glm::vec3(2.2f, 0.0f, 0.0f)) << "no motion while hidden";
}

TEST_F(ObstacleTest, CrusherCycleAndResetAfterAMidSlamDeactivation) {
    // The cycle repeats every 2.4 s, also for times below zero: -0.3 falls at 2.1, on the way up
    // at 1.15, and 6.0 falls at 1.2, fully down. The heights are offsets above the rest height.
    const struct {
        double t;
        float h;
    } cycle[] = {{0.0, 2.3f},  {0.99, 2.3f}, {1.075, 1.15f}, {1.15, 0.0f},     {1.5, 0.0f},
                 {2.1, 1.15f}, {2.4, 2.3f},  {-0.3, 1.15f},  {4.8 + 1.2, 0.0f}};
    for (const auto& c : cycle)
        EXPECT_NEAR(Obstacle::crusher_offset(c.t), c.h, 1e-4f) << c.t;

    Obstacle& obstacle = make_obstacle();
    obstacle.activate(Obstacle::CRUSHER, rng);
    const int shape = obstacle.collision_shape_index(Obstacle::CRUSHER);
    Area3D& low_probe = make_probe({2.2f, 0.92f, 0.0f});
    bool saw_down = false, saw_up = false;
    // 150 ticks are 2.5 s, longer than one cycle, so both the lowest and the highest position come
    // up whatever the phase.
    for (int i = 0; i < 150; ++i) {
        scene.run_ticks(1);
        const float y = obstacle.shape(shape).local.origin.y;
        EXPECT_NEAR(obstacle.active_visual()->position().y, y, 1e-5f)
            << "visual and box move together";
        if (y < 0.93f && i > 0) {  // collision starts after the first step
            saw_down = true;
            EXPECT_TRUE(low_probe.is_touching(obstacle)) << "tick " << i;
        }
        // Fully raised is 0.92 + 2.3 = 3.22, well clear of the probe at 0.92.
        if (y > 3.2f) {
            saw_up = true;
            EXPECT_FALSE(low_probe.is_touching(obstacle));
        }
    }
    EXPECT_TRUE(saw_down);
    EXPECT_TRUE(saw_up);
    // The rest height is a fixed reference and does not follow the moving block.
    EXPECT_DOUBLE_EQ(obstacle.rest_position(Obstacle::CRUSHER).y, Obstacle::CRUSHER_REST_Y);

    // Mid-slam: somewhere between raised and down.
    ASSERT_TRUE(scene.run_until(
        [&] {
            const float y = obstacle.shape(shape).local.origin.y;
            // The range lies well inside 0.92 to 3.22, so the reset below has a real distance to
            // undo.
            return y > 1.3f && y < 2.8f;
        },
        300));
    obstacle.deactivate();
    // Checked without a step: the box returns to its rest height at once, even though switching
    // its shape off takes until the next step.
    EXPECT_FLOAT_EQ(obstacle.shape(shape).local.origin.y, Obstacle::CRUSHER_REST_Y);
    EXPECT_FLOAT_EQ(obstacle.active_visual()->position().y, Obstacle::CRUSHER_REST_Y);
}

// Both calls fall before the same step, so the shape changes they ask for are applied together.
// The last call must win, and the guard block's shape, enabled by the earlier step, must be off.
TEST_F(ObstacleTest, DeactivateThenActivateInOneStepEndsActive) {
    Obstacle& obstacle = make_obstacle();
    obstacle.activate(Obstacle::GUARDBLOCK, rng);
    scene.run_ticks(1);
    obstacle.deactivate();
    obstacle.activate(Obstacle::CRYSTAL, rng);
    scene.run_ticks(1);
    EXPECT_EQ(enabled_shapes(obstacle), 1);
    EXPECT_TRUE(obstacle.shape_enabled(obstacle.collision_shape_index(Obstacle::CRYSTAL)));
}

TEST_F(ObstacleTest, ModelsAreFittedBuiltOnceAndRebuiltForAnotherType) {
    // The files are written before the first obstacle is made, because the models are already
    // loaded once it is in the scene.
    model_fixtures::box({1, 2.6f, 1}).save(assets.path() / Obstacle::MODEL_PATHS[Obstacle::BEAM]);
    model_fixtures::box({2, 1, 1}).save(assets.path() /
                                        Obstacle::MODEL_PATHS[Obstacle::GUARDBLOCK]);
    Obstacle& obstacle = make_obstacle();
    ASSERT_TRUE(obstacle.uses_models());
    EXPECT_EQ(Obstacle::model_scenes().size(), 2u);

    obstacle.activate(Obstacle::BEAM, rng);
    Node3D* beam = obstacle.active_visual();
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->name(), "ModelVisual");
    // The measured box includes the wrapper's own scale, so the spawn, 0.34 s long, has to be
    // over: 25 ticks are about 0.42 s.
    scene.run_ticks(25);  // grown to full size
    // Longest side 2.6 along X after the turn about Z.
    const AABB box = Obstacle::_combined_aabb(*beam, Transform3D{});
    EXPECT_NEAR(box.size.x, 2.6f, 1e-4f);
    obstacle.activate(Obstacle::BEAM, rng);
    EXPECT_EQ(obstacle.active_visual(), beam) << "same type, same wrapper";

    obstacle.activate(Obstacle::GUARDBLOCK, rng);
    Node3D* guard = obstacle.active_visual();
    ASSERT_NE(guard, nullptr);
    // From here on the old pointer is only compared, never followed, because its wrapper is given
    // up when the type changes.
    EXPECT_NE(guard, beam);
    EXPECT_NEAR(basis::get_euler(guard->basis()).y, glm::half_pi<float>(), 1e-5f);
    scene.run_ticks(1);
    // One model wrapper, a built-in shape for each of the four types without a model, and the
    // shade make six children.
    EXPECT_EQ(obstacle.child_count(), 1u + 4u + 1u)
        << "the old wrapper is freed; four fallbacks and the shade";

    // A type without a model shows its built-in shape and still collides.
    obstacle.activate(Obstacle::SLIDER, rng);
    ASSERT_NE(obstacle.active_visual(), nullptr);
    // A built-in visual is itself a mesh node, which this cast tells from a model's wrapper.
    EXPECT_NE(dynamic_cast<MeshInstance3D*>(obstacle.active_visual()), nullptr);
    scene.run_ticks(1);
    EXPECT_TRUE(obstacle.shape_enabled(obstacle.collision_shape_index(Obstacle::SLIDER)));
}

// Five types get a file broken in a different way, and the guard block gets none. Loading must
// neither stop the test nor leave a type without a visual.
TEST_F(ObstacleTest, BrokenModelFilesAreReportedOnceAndReplacedByBuiltInShapes) {
    GlbWriter::save_bytes(assets.path() / Obstacle::MODEL_PATHS[Obstacle::ASTEROID],
                          model_fixtures::truncated());
    GlbWriter::save_bytes(assets.path() / Obstacle::MODEL_PATHS[Obstacle::CRYSTAL],
                          model_fixtures::not_gltf());
    GlbWriter::save_bytes(assets.path() / Obstacle::MODEL_PATHS[Obstacle::BEAM],
                          model_fixtures::accessor_past_buffer());
    GlbWriter::save_bytes(assets.path() / Obstacle::MODEL_PATHS[Obstacle::SLIDER],
                          model_fixtures::view_past_buffer());
    GlbWriter::save_bytes(assets.path() / Obstacle::MODEL_PATHS[Obstacle::CRUSHER],
                          model_fixtures::index_past_vertices());
    // Capture begins before the first obstacle because the reports are printed while obstacles are
    // being made. The second obstacle is there to show that they are not repeated.
    testing::internal::CaptureStdout();
    Obstacle& first = make_obstacle();
    auto& second = scene.root().create_child<Obstacle>();
    const std::string out = testing::internal::GetCapturedStdout();
    for (int type = Obstacle::ASTEROID; type <= Obstacle::CRUSHER; ++type) {
        const std::string path = Obstacle::MODEL_PATHS[type];
        EXPECT_NE(out.find(path), std::string::npos) << out;
        // The first and last place the path is found are the same only if it appears once.
        EXPECT_EQ(out.find(path), out.rfind(path)) << "reported once: " << out;
    }
    EXPECT_FALSE(first.uses_models());
    EXPECT_FALSE(second.uses_models());
    for (int type = Obstacle::ASTEROID; type <= Obstacle::GUARDBLOCK; ++type) {
        first.activate(static_cast<Obstacle::Type>(type), rng);
        EXPECT_NE(dynamic_cast<MeshInstance3D*>(first.active_visual()), nullptr);
    }
}

TEST_F(ObstacleTest, SpawnAndMotionStandStillWhilePaused) {
    Obstacle& obstacle = make_obstacle();
    obstacle.activate(Obstacle::SLIDER, rng);
    // Five ticks are about 0.08 s, so the pause catches the obstacle while it is still growing and
    // sliding.
    scene.run_ticks(5);
    const float scale = basis::get_scale(obstacle.active_visual()->basis()).x;
    const glm::vec3 at = obstacle.position();
    scene.tree.set_paused(true);
    // Without the pause, these 0.5 s would be enough to finish the spawn and move the slider.
    scene.run_ticks(30);
    EXPECT_FLOAT_EQ(basis::get_scale(obstacle.active_visual()->basis()).x, scale);
    EXPECT_EQ(obstacle.position(), at);
    scene.tree.set_paused(false);
    // After the pause the spawn goes on to full size and the sliding resumes, without a new
    // activation.
    scene.run_ticks(30);
    EXPECT_NEAR(basis::get_scale(obstacle.active_visual()->basis()).x, 1.0f, 1e-5f);
    EXPECT_NE(obstacle.position(), at);
}
