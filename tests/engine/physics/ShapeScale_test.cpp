/*
 * Checks that scaling a trigger's shape changes how near a body must come before body_entered
 * fires. The fixture counts entries through a connection it holds as a member, and the tests set a
 * scale, place the box, run ticks and then read the count. The count must be read after the ticks,
 * because entries are reported while they run.
 */
#include <gtest/gtest.h>

#include "engine/physics/Area3D.h"
#include "engine/physics/StaticBody3D.h"
#include "support/HeadlessScene.h"

namespace {

struct ShapeScaleFixture : ::testing::Test {
    HeadlessScene scene{false};

    // A trigger sphere of radius 1 and a small box 0.8 from its centre.
    Area3D& trigger = scene.root().create_child<Area3D>("Trigger");
    StaticBody3D& box = scene.root().create_child<StaticBody3D>("Box");
    int entered = 0;
    Signal<PhysicsBody&>::Connection connection;

    void SetUp() override {
        trigger.add_shape(CollisionShape::sphere(1.0f));
        box.add_shape(CollisionShape::box(glm::vec3(0.2f)));
        connection = trigger.body_entered.connect([this](PhysicsBody&) { ++entered; });
    }
    void move_box_to(float x) {
        box.set_position({x, 0, 0});
        scene.run_ticks(2);
    }
};

}  // namespace

TEST_F(ShapeScaleFixture, ShrunkTriggerReachesOnlyItsScaledRadius) {
    trigger.set_shape_scale(0, glm::vec3(0.3f));
    move_box_to(0.8f);
    EXPECT_EQ(entered, 0) << "0.8 away is outside a radius of 0.3";
    // The centre of the box is still outside the radius of 0.3 here; only its near side reaches
    // in, so the overlap of shapes decides, not the distance of centres.
    move_box_to(0.35f);
    EXPECT_EQ(entered, 1) << "the edge of the box lies within 0.3";
}

TEST_F(ShapeScaleFixture, ScaleBackToOneRestoresTheFullReach) {
    trigger.set_shape_scale(0, glm::vec3(0.3f));
    move_box_to(0.8f);
    // The box rests at 0.8 while the sphere grows from 0.3 to 1, so the entry must come from the
    // change of scale alone.
    trigger.set_shape_scale(0, glm::vec3(1.0f));
    scene.run_ticks(2);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(trigger.shape_scale(0), glm::vec3(1.0f));
}

TEST_F(ShapeScaleFixture, ScaleSetBeforeEnteringTheWorldHolds) {
    auto detached = std::make_unique<Area3D>("Late");
    detached->add_shape(CollisionShape::sphere(1.0f));
    detached->set_shape_scale(0, glm::vec3(0.3f));
    // Five units up keeps this pair clear of the fixture's own trigger.
    detached->set_position({0, 5, 0});
    int late_entered = 0;
    auto late_connection = detached->body_entered.connect([&](PhysicsBody&) { ++late_entered; });
    scene.root().add_child(std::move(detached));
    box.set_position({0.8f, 5, 0});
    scene.run_ticks(2);
    EXPECT_EQ(late_entered, 0);
    box.set_position({0.35f, 5, 0});
    scene.run_ticks(2);
    EXPECT_EQ(late_entered, 1);
}
