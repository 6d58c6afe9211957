/*
 * Runs small scenes through the physics world and checks where bodies end up and what they report.
 * Tests place boxes and balls, run ticks of 1/60 second and then read positions, contact lists and
 * signals. Most floors have their top at y = 0, so a ball of radius 0.5 rests at 0.5 and one that
 * falls through is soon far below. Changes to a body's collision are queued and take effect with a
 * step, so tests run ticks before looking at their result.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/physics/Area3D.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/StaticBody3D.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"

namespace {

struct PhysicsFixture : ::testing::Test {
    HeadlessScene scene{false};

    // The size is the full extent, not half: a box of height 1 centred at -0.5 has its top at 0.
    StaticBody3D& add_box(const char* name, const glm::vec3& centre, const glm::vec3& size) {
        auto& box = scene.root().create_child<StaticBody3D>(name);
        box.set_position(centre);
        box.add_shape(CollisionShape::box(size));
        return box;
    }
    // The ball is set up completely before it joins the scene, which then owns it. Contact reports
    // are switched on for up to 6 bodies; without the monitor the contact tests would have nothing
    // to read.
    RigidBody3D& add_ball(const glm::vec3& centre, float radius = 0.5f) {
        auto ball = std::make_unique<RigidBody3D>("Ball");
        ball->set_position(centre);
        ball->add_shape(CollisionShape::sphere(radius));
        ball->set_contact_monitor(true, 6);
        return scene.root().add_child(std::move(ball));
    }
};

TEST_F(PhysicsFixture, BallLandsOnAFloorAndReportsTheContactOnce) {
    auto& floor = add_box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    Node owner("FloorOwner");
    floor.set_owner_node(&owner);
    auto& ball = add_ball({0, 2, 0});
    std::vector<Node*> entered;
    auto connection = ball.body_entered.connect(
        [&](PhysicsBody& other) { entered.push_back(other.owner_node()); });

    // Two seconds; the fall of 1.5 takes about 0.55, so the ball then lies still for most of the
    // run and a contact reported again while resting would show up in the list.
    scene.run_ticks(120);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
    EXPECT_EQ(entered, std::vector<Node*>{&owner});
    ASSERT_EQ(ball.bodies_in_contact().size(), 1u);
    EXPECT_EQ(ball.bodies_in_contact()[0], &floor);
    EXPECT_EQ(ball.bodies_in_contact()[0]->owner_as<Node>(), &owner);
}

TEST_F(PhysicsFixture, ContactListIsCappedAtTheReportedMaximum) {
    // Four small pillars meet under the ball; only two may be reported.
    for (const glm::vec3 at : {glm::vec3(0.3f, -0.5f, 0.3f), glm::vec3(-0.3f, -0.5f, 0.3f),
                               glm::vec3(0.3f, -0.5f, -0.3f), glm::vec3(-0.3f, -0.5f, -0.3f)}) {
        add_box("Pillar", at, {0.6f, 1, 0.6f});
    }
    auto& ball = add_ball({0, 0.6f, 0});
    // Replaces the limit of 6 set by add_ball.
    ball.set_contact_monitor(true, 2);
    int entered = 0;
    auto connection = ball.body_entered.connect([&](PhysicsBody&) { ++entered; });
    scene.run_ticks(30);
    EXPECT_EQ(ball.bodies_in_contact().size(), 2u);
    // Bodies beyond the limit get no report either, and the two kept do not change places with the
    // others from step to step.
    EXPECT_EQ(entered, 2);
}

TEST_F(PhysicsFixture, ChangesRequestedInAReportWaitForTheEndOfTheStepInOrder) {
    auto& floor = add_box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& ball = add_ball({0, 0.55f, 0});
    bool enabled_inside_report = false;
    auto connection = ball.body_entered.connect([&](PhysicsBody& other) {
        // The last request wins, so the floor ends up off; dropping or reordering one of the three
        // would leave it on or be seen inside the report.
        other.set_collision_enabled(false);
        other.set_collision_enabled(true);
        other.set_collision_enabled(false);
        enabled_inside_report = other.collision_enabled();
    });
    // The contact comes after a fall of 0.05, well within 30 ticks; a test with a fixed count
    // would have to guess the step.
    ASSERT_TRUE(scene.run_until([&] { return !floor.collision_enabled(); }, 30));
    EXPECT_TRUE(enabled_inside_report);
    EXPECT_FALSE(floor.collision_enabled());
    scene.run_ticks(60);
    EXPECT_LT(ball.position().y, -1.0f) << "the disabled floor no longer holds the ball";
}

TEST_F(PhysicsFixture, OffThenOnInOneStepEndsOn) {
    auto& floor = add_box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& ball = add_ball({0, 0.55f, 0});
    scene.run_ticks(2);
    floor.set_collision_enabled(false);
    floor.set_collision_enabled(true);
    // Changes asked for between steps are queued too, and opposite ones are kept side by side, not
    // merged.
    EXPECT_EQ(scene.physics.pending_changes(), 2u);
    scene.run_ticks(60);
    EXPECT_TRUE(floor.collision_enabled());
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsFixture, DisabledShapeOfACompoundBodyLetsTheBallThrough) {
    auto& body = scene.root().create_child<StaticBody3D>("TwoShapes");
    // The index returned by add_shape is what later names the shape. This box spans x from -3 to
    // -1 and the other from 1 to 3, so each ball has its own.
    const int left =
        body.add_shape(CollisionShape::box({2, 1, 2}, {glm::mat3(1.0f), {-2, -0.5f, 0}}));
    body.add_shape(CollisionShape::box({2, 1, 2}, {glm::mat3(1.0f), {2, -0.5f, 0}}));
    auto& on_left = add_ball({-2, 0.55f, 0});
    auto& on_right = add_ball({2, 0.55f, 0});
    body.set_shape_enabled(left, false);
    scene.run_ticks(60);
    EXPECT_FALSE(body.shape_enabled(left));
    EXPECT_LT(on_left.position().y, -1.0f);
    EXPECT_NEAR(on_right.position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsFixture, TwoShapesOfOneBodyUnderTheBallAreOneContact) {
    auto& body = scene.root().create_child<StaticBody3D>("TwoTiles");
    body.add_shape(CollisionShape::box({1, 1, 2}, {glm::mat3(1.0f), {-0.5f, -0.5f, 0}}));
    body.add_shape(CollisionShape::box({1, 1, 2}, {glm::mat3(1.0f), {0.5f, -0.5f, 0}}));
    // The tiles meet at x = 0, so the ball touches both at once; counting by shape would give two
    // entries for one body.
    auto& ball = add_ball({0, 0.55f, 0});  // right over the line where the tiles meet
    int entered = 0;
    auto connection = ball.body_entered.connect([&](PhysicsBody&) { ++entered; });
    scene.run_ticks(30);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
    EXPECT_EQ(entered, 1);
    ASSERT_EQ(ball.bodies_in_contact().size(), 1u);
    EXPECT_EQ(ball.bodies_in_contact()[0], &body);
}

TEST_F(PhysicsFixture, ShapeSwitchedBackOnUnderARestingBallHoldsItAgain) {
    auto& body = scene.root().create_child<StaticBody3D>("Floor");
    const int shape =
        body.add_shape(CollisionShape::box({4, 1, 4}, {glm::mat3(1.0f), {0, -0.5f, 0}}));
    // Weightless and still, so nothing but the floor's return can find the pair.
    scene.physics.set_gravity({0, 0, 0});
    // The ball's lowest point is at -0.005, slightly inside the floor, so they touch from the
    // start although nothing moves.
    auto& ball = add_ball({0, 0.495f, 0});
    scene.run_ticks(5);
    ASSERT_EQ(ball.bodies_in_contact().size(), 1u);
    body.set_shape_enabled(shape, false);
    scene.run_ticks(2);
    // Makes sure that the contact was really lost, or its presence further down would prove
    // nothing.
    ASSERT_TRUE(ball.bodies_in_contact().empty());
    body.set_shape_enabled(shape, true);
    scene.run_ticks(2);
    EXPECT_EQ(ball.bodies_in_contact().size(), 1u);
    scene.physics.set_gravity({0, -9.8f, 0});
    scene.run_ticks(60);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f)
        << "the pair is found again without the ball moving";
}

// One ball and one floor with their layer and mask bits, and whether the ball should be held.
struct FilterCase {
    std::uint32_t ball_layer, ball_mask, floor_layer, floor_mask;
    bool collides;
};

TEST_F(PhysicsFixture, LayersAndMasksMustMatchBothWays) {
    // Both ball_mask & floor_layer and floor_mask & ball_layer must be non-zero. With {1, 2, 2, 2}
    // the first is 2 but the second is 2 & 1 = 0, so the ball falls; with {4, 3, 1, 4} they are 1
    // and 4, so it is held. A layer of 0 meets nothing, whatever the masks.
    const FilterCase cases[] = {
        {1, 1, 1, 1, true},  {1, 2, 2, 1, true}, {1, 2, 2, 2, false},
        {1, 1, 2, 1, false}, {4, 3, 1, 4, true}, {0, 0xffffffff, 0xffffffff, 0xffffffff, false},
    };
    float x = 0.0f;
    std::vector<RigidBody3D*> balls;
    for (const FilterCase& c : cases) {
        auto& floor = add_box("Floor", {x, -0.5f, 0}, {2, 1, 2});
        floor.set_collision_layer(c.floor_layer);
        floor.set_collision_mask(c.floor_mask);
        auto& ball = add_ball({x, 0.55f, 0});
        ball.set_collision_layer(c.ball_layer);
        ball.set_collision_mask(c.ball_mask);
        balls.push_back(&ball);
        // Pairs stand 10 apart on floors 2 wide, so all cases can share one scene without
        // touching.
        x += 10.0f;
    }
    scene.run_ticks(60);
    for (std::size_t i = 0; i < balls.size(); ++i) {
        // A held ball stays near 0.5, and one that fell for a second is below zero.
        EXPECT_EQ(balls[i]->position().y > 0.0f, cases[i].collides) << "case " << i;
    }
}

TEST_F(PhysicsFixture, FrozenBodyStandsStillUntilReleased) {
    auto& ball = add_ball({0, 3, 0});
    ball.set_frozen(true);
    // A force on a frozen body is dropped, not saved up; otherwise it would throw the ball upwards
    // on release.
    ball.apply_central_force({0, 100, 0});
    scene.run_ticks(30);
    EXPECT_EQ(ball.position(), glm::vec3(0, 3, 0));
    EXPECT_EQ(ball.applied_force(), glm::vec3(0.0f));
    ball.set_position({1, 5, 0});  // teleport while frozen
    ball.set_frozen(false);
    scene.run_ticks(1);
    // The body must go on from the place it was moved to while frozen, not from where it was
    // frozen.
    EXPECT_NEAR(ball.position().x, 1.0f, 1e-4f);
    EXPECT_LT(ball.position().y, 5.0f);
    EXPECT_LT(ball.linear_velocity().y, 0.0f);
}

TEST_F(PhysicsFixture, ForcesLastOneStepAndAreReadableAfterIt) {
    auto& ball = add_ball({0, 0, 0});
    scene.physics.set_gravity({0, 0, 0});
    ball.apply_central_force({6, 0, 0});
    scene.run_ticks(1);
    EXPECT_EQ(ball.applied_force(), glm::vec3(6, 0, 0));
    // A force of 6 on a mass of 1 for 1/60 second adds 0.1. After the next tick the speed is the
    // same, so the force was not applied twice.
    EXPECT_NEAR(ball.linear_velocity().x, 6.0f / 60.0f, 1e-5f);
    scene.run_ticks(1);
    EXPECT_EQ(ball.applied_force(), glm::vec3(0.0f));
    EXPECT_NEAR(ball.linear_velocity().x, 6.0f / 60.0f, 1e-5f);
}

TEST_F(PhysicsFixture, AngularFactorStopsSpinAboutTheVertical) {
    auto& ball = add_ball({0, 0, 0});
    scene.physics.set_gravity({0, 0, 0});
    ball.set_angular_factor({1, 0, 1});
    // The near face is at x = 0.7, so a ball of radius 0.5 meets it after moving 0.2, in its
    // second tick.
    add_box("Wall", {1.2f, 0, 0.45f}, {1, 4, 1});
    ball.set_linear_velocity({8, 0, 0});  // glancing blow
    scene.run_ticks(30);
    // Compared exactly: a factor of 0 removes the spin altogether instead of making it small.
    EXPECT_EQ(ball.angular_velocity().y, 0.0f);
}

TEST_F(PhysicsFixture, StaticBodyMovedByTheGameCarriesItsCollision) {
    auto& floor = add_box("Floor", {50, -0.5f, 0}, {4, 1, 4});
    auto& ball = add_ball({0, 0.55f, 0});
    // The floor is still far away at x = 50, so the ball falls. This shows that the later rest
    // comes from moving the floor.
    scene.run_ticks(20);
    EXPECT_LT(ball.position().y, 0.4f);
    ball.set_frozen(true);
    ball.set_position({0, 0.55f, 0});
    ball.set_frozen(false);
    floor.set_position({0, -0.5f, 0});
    scene.run_ticks(60);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsFixture, TriggerReportsABodyEnteringWithoutStoppingIt) {
    auto& trigger = scene.root().create_child<Area3D>("Trigger");
    trigger.add_shape(CollisionShape::box({2, 0.5f, 2}));
    auto& ball = add_ball({0, 2, 0});
    std::vector<PhysicsBody*> entered;
    auto connection =
        trigger.body_entered.connect([&](PhysicsBody& other) { entered.push_back(&other); });
    scene.run_ticks(90);
    // One entry, though the ball is inside the trigger for several ticks.
    EXPECT_EQ(entered, std::vector<PhysicsBody*>{&ball});
    EXPECT_LT(ball.position().y, -2.0f) << "a trigger has no contact response";
}

TEST_F(PhysicsFixture, BodyRemovedInsideAReportLeavesNothingDangling) {
    // Both floors start touching in the same step; the first report removes the other.
    StaticBody3D* floors[] = {&add_box("Floor", {0, -0.5f, 0}, {10, 1, 10}),
                              &add_box("Floor2", {0, -0.5f, 0}, {10, 1, 10})};
    auto& ball = add_ball({0, 0.55f, 0});
    int reports = 0;
    auto connection = ball.body_entered.connect([&](PhysicsBody& other) {
        ++reports;
        // Works whichever floor is reported first, as the order of the two is not fixed.
        StaticBody3D* doomed = &other == floors[0] ? floors[1] : floors[0];
        scene.root().remove_child(*doomed);  // destroyed here
    });
    scene.run_ticks(20);
    EXPECT_EQ(reports, 1) << "the removed floor's report went with it";
    // The ball and the floor that was left.
    EXPECT_EQ(scene.physics.body_count(), 2u);
}

// Ten floor boxes laid end to end, overlapping as the track lays them.
struct SeamCase : NamedCase<SeamCase> {
    bool flat_top;
    bool expect_smooth;
};

class SeamHop : public PhysicsFixture, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(SeamHop, BallAtTwelveAcrossTenCoplanarSeams) {
    constexpr float LENGTH = 12.0f, OVERLAP = 0.06f;
    for (int i = 0; i < 10; ++i) {
        // Centres run from z = 6 to -102 in steps of 12, and the extra 0.06 makes neighbours
        // overlap. The seams lie at 0, -12 and so on to -96, so the ball has crossed them when it
        // passes -100.
        auto& floor = add_box("Floor", {0, -0.5f, 6.0f - LENGTH * static_cast<float>(i)},
                              {7.2f, 1, LENGTH + OVERLAP});
        floor.set_flat_top(GetParam().flat_top);
    }
    auto& ball = add_ball({0, 0.5f, 10.0f});
    ball.set_ccd_enabled(true);
    ball.set_damping(0.0f, 0.2f);
    ball.set_friction(1.0f);
    ball.set_bounce(0.1f);
    // Lets the ball settle first, so that landing does not count as a hop.
    scene.run_ticks(10);
    ball.set_linear_velocity({0, 0, -12});
    // Rolling means spin times radius equals speed: 24 * 0.5 = 12. A mismatch would let friction
    // disturb the ride.
    ball.set_angular_velocity({-24, 0, 0});  // rolling, not sliding
    float max_up = 0.0f, max_down = 0.0f;
    int longest_air = 0, air = 0;
    // The run takes roughly 550 ticks; the limit of 1000 ends the loop if the ball gets stuck, and
    // the check after it then fails.
    while (ball.position().z > -100.0f && scene.tree.ticks_run() < 1000) {
        // Hold the speed as the game's drive does.
        const float speed = -ball.linear_velocity().z;
        // Applied again in each round because a force lasts one step. At a speed of 11 it pushes
        // forward with 30, and above 12 it brakes.
        ball.apply_central_force({0, 0, -(12.0f - speed) * 30.0f});
        scene.run_frame();
        max_up = std::max(max_up, ball.linear_velocity().y);
        max_down = std::min(max_down, ball.linear_velocity().y);
        // Counts ticks in a row without contact and starts over at the first touch.
        air = ball.bodies_in_contact().empty() ? air + 1 : 0;
        longest_air = std::max(longest_air, air);
    }
    ASSERT_LE(ball.position().z, -100.0f);
    if (GetParam().expect_smooth) {
        EXPECT_LT(max_up, 0.3f);
        EXPECT_GT(max_down, -0.3f);
        // 0.18 seconds is 10.8 ticks, so 10 is the longest flight that stays below it.
        EXPECT_LE(longest_air, 10) << "an air time over 0.18 s would count as a landing";
    } else {
        // This half keeps the test honest: if the seams no longer caused a hop, the smooth case
        // would pass without showing that flat tops matter.
        EXPECT_GT(max_up, 0.3f) << "without the fix Bullet hops at the seams";
    }
}

INSTANTIATE_TEST_SUITE_P(Seams, SeamHop,
                         ::testing::Values(SeamCase{"FlatTop", true, true},
                                           SeamCase{"TrueNormals", false, false}),
                         CaseName());

}  // namespace
