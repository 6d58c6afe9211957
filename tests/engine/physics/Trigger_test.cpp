/*
 * Exercises Area3D as a trigger in a small headless world: which bodies its mask lets it see, how
 * entries are reported, when switching it on or off takes effect, and how the separate shapes of a
 * body are detected. The fixture builds triggers, static obstacles and falling balls with fixed
 * layers and masks. Tests change the nodes, run ticks, and then read is_touching or what a
 * body_entered handler recorded, so an expectation placed before the ticks sees the state from
 * before the change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Area3D.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/StaticBody3D.h"
#include "support/HeadlessScene.h"

namespace {

// One bit for each kind, so that a mask can name several with |: OBSTACLE | PICKUP is 4 | 8 = 12.
constexpr std::uint32_t BALL = 1u << 1, OBSTACLE = 1u << 2, PICKUP = 1u << 3;

struct TriggerFixture : testing::Test {
    HeadlessScene scene{false};

    Area3D& add_trigger(const CollisionShape& shape, const glm::vec3& at, std::uint32_t layer,
                        std::uint32_t mask) {
        auto& trigger = scene.root().create_child<Area3D>("Trigger");
        trigger.add_shape(shape);
        trigger.set_position(at);
        trigger.set_collision_layer(layer);
        trigger.set_collision_mask(mask);
        return trigger;
    }
    StaticBody3D& add_obstacle(const glm::vec3& at) {
        auto& box = scene.root().create_child<StaticBody3D>("Obstacle");
        box.add_shape(CollisionShape::box(glm::vec3(1.0f)));
        box.set_position(at);
        box.set_collision_layer(OBSTACLE);
        box.set_collision_mask(BALL);
        return box;
    }
    RigidBody3D& add_ball(const glm::vec3& at) {
        auto& ball = scene.root().create_child<RigidBody3D>("Ball");
        ball.add_shape(CollisionShape::sphere(0.5f));
        ball.set_position(at);
        ball.set_collision_layer(BALL);
        // The ball names PICKUP too, so in the falling test the masks of ball and trigger agree
        // both ways, and the ball must still pass through.
        ball.set_collision_mask(OBSTACLE | PICKUP);
        return ball;
    }
};

}  // namespace

// A trigger sees what its own mask names; the other side's mask does not matter.
TEST_F(TriggerFixture, TriggerDetectsWhatItsMaskNames) {
    // The second case shows that the trigger's own layer is not needed: the ball's mask 12 & layer
    // 0 gives 0, yet the ball is seen. The first shows the reverse, where the obstacle is missed
    // because mask BALL, 2, shares no bit with OBSTACLE, 4.
    const struct {
        const char* name;
        std::uint32_t layer, mask;
        bool sees_obstacle, sees_ball;
    } cases[] = {
        {"a pickup sees only the ball", PICKUP, BALL, false, true},
        {"no layer, all 32 in the mask: sees everything", 0u, 0xFFFFFFFFu, true, true},
        {"no layer, no mask (not armed): sees nothing", 0u, 0u, false, false},
        {"obstacles only", 0u, OBSTACLE, true, false},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& obstacle = add_obstacle({x, 0.0f, 0.0f});
        auto& ball = add_ball({x, 0.0f, 0.0f});
        auto& trigger = add_trigger(CollisionShape::sphere(1.0f), {x, 0.0f, 0.0f}, c.layer, c.mask);
        scene.run_ticks(2);
        EXPECT_EQ(trigger.is_touching(obstacle), c.sees_obstacle);
        EXPECT_EQ(trigger.is_touching(ball), c.sees_ball);
        // The bodies of earlier cases stay in the scene, so the next case is set 20 units away,
        // out of their reach.
        x += 20.0f;
    }
}

TEST_F(TriggerFixture, SphereAndBoxReportABodyEnteringOnce) {
    const CollisionShape shapes[] = {CollisionShape::sphere(0.75f),
                                     CollisionShape::box({2.4f, 1.4f, 3.2f})};
    float x = 0.0f;
    for (const CollisionShape& shape : shapes) {
        auto& trigger = add_trigger(shape, {x, 0.0f, 0.0f}, PICKUP, BALL);
        std::vector<PhysicsBody*> entered;
        auto connection =
            trigger.body_entered.connect([&](PhysicsBody& body) { entered.push_back(&body); });
        auto& ball = add_ball({x, 3.0f, 0.0f});
        scene.run_ticks(60);
        // Comparing the whole list checks the count and the identity together: a second report for
        // the same ball would make it longer and fail.
        EXPECT_EQ(entered, std::vector<PhysicsBody*>{&ball});
        // For the sphere, contact ends once the ball's centre is below -(0.75 + 0.5) = -1.25, so
        // -1.5 is past the trigger.
        EXPECT_LT(ball.position().y, -1.5f) << "it fell through: no contact response";
        x += 20.0f;
    }
}

TEST_F(TriggerFixture, EnablingWaitsForTheStepAndTheLastRequestWins) {
    add_ball({0.0f, 0.0f, 0.0f});
    auto made = std::make_unique<Area3D>("Trigger");
    made->add_shape(CollisionShape::sphere(0.8f));
    made->set_collision_layer(PICKUP);
    made->set_collision_mask(BALL);
    made->set_collision_enabled(false);  // outside a world: at once
    Area3D& trigger = scene.root().add_child(std::move(made));
    int reports = 0;
    auto connection = trigger.body_entered.connect([&](PhysicsBody&) {
        ++reports;
        // Turned off inside the report: still on until the step has ended.
        trigger.set_collision_enabled(false);
        EXPECT_TRUE(trigger.collision_enabled());
    });
    // The ball overlaps the trigger from the start, so only the disabled state keeps the count at
    // 0.
    scene.run_ticks(3);
    EXPECT_EQ(reports, 0);

    // Two opposite requests before one step: if the first one won, the trigger would stay off and
    // the ball would not be reported.
    trigger.set_collision_enabled(false);
    trigger.set_collision_enabled(true);
    EXPECT_FALSE(trigger.collision_enabled()) << "a request, not yet applied";
    scene.run_ticks(1);
    EXPECT_TRUE(trigger.collision_enabled());
    // The previous tick applied the request, and this one reports the ball. The handler then asks
    // for off, which holds once the step is over, so the five further ticks add nothing.
    scene.run_ticks(1);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(trigger.collision_enabled());
    scene.run_ticks(5);
    EXPECT_EQ(reports, 1);
}

// A body with several shapes and one on at a time collides at that shape's place.
TEST_F(TriggerFixture, OneShapeOnAtATimeCollidesWhereThatShapeIs) {
    auto made = std::make_unique<StaticBody3D>("Slots");
    // add_shape returns the index by which the shape is later switched and moved, so both are
    // kept.
    const int left = made->add_shape(
        CollisionShape::box(glm::vec3(1.0f), Transform3D{glm::mat3(1.0f), {-3.0f, 0.0f, 0.0f}}));
    const int right = made->add_shape(
        CollisionShape::box(glm::vec3(1.0f), Transform3D{glm::mat3(1.0f), {3.0f, 0.0f, 0.0f}}));
    made->set_collision_layer(OBSTACLE);
    made->set_shape_enabled(right, false);
    made->set_position({0.0f, 0.0f, 5.0f});
    StaticBody3D& body = scene.root().add_child(std::move(made));
    // With layer 0 and a radius of 0.2 the two probes only detect, and each is small enough to
    // reach just the shape at its own end.
    Area3D& at_left = add_trigger(CollisionShape::sphere(0.2f), {-3.0f, 0.0f, 5.0f}, 0u, OBSTACLE);
    Area3D& at_right = add_trigger(CollisionShape::sphere(0.2f), {3.0f, 0.0f, 5.0f}, 0u, OBSTACLE);
    scene.run_ticks(1);
    EXPECT_TRUE(at_left.is_touching(body));
    EXPECT_FALSE(at_right.is_touching(body));

    // No tick runs between these two calls, so no step sees the body with both shapes off.
    body.set_shape_enabled(left, false);
    body.set_shape_enabled(right, true);
    scene.run_ticks(2);
    EXPECT_FALSE(at_left.is_touching(body));
    EXPECT_TRUE(at_right.is_touching(body));

    // Moving the shape that is on moves the collision with it.
    body.set_shape_transform(right, Transform3D{glm::mat3(1.0f), {3.0f, 4.0f, 0.0f}});
    // The right box now sits at y = 4, far above the probe, which stays at y = 0.
    scene.run_ticks(1);
    EXPECT_FALSE(at_right.is_touching(body));
    // Both on: a compound, still at both places.
    body.set_shape_transform(right, Transform3D{glm::mat3(1.0f), {3.0f, 0.0f, 0.0f}});
    body.set_shape_enabled(left, true);
    scene.run_ticks(2);
    EXPECT_TRUE(at_left.is_touching(body));
    EXPECT_TRUE(at_right.is_touching(body));
}
