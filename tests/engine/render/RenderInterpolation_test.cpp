/*
 * Checks where a node is drawn at a fraction of the way from its transform at the last tick to its
 * present one. The fixture sets one transform, ticks the tree and sets another, and
 * interpolated_global_transform then blends the pair. Blended results are compared within a
 * tolerance, while a node with no history or a fresh reset must come out exactly at its present
 * place.
 */
#include "engine/render/RenderInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Node3D.h"
#include "engine/core/SceneTree.h"

namespace {

constexpr float HALF_PI = 1.5707963f;

struct InterpolationFixture : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Node3D& node = tree.root().create_child<Node3D>("moving");

    // One tick that moves the node from `from` to `to`.
    void tick_from_to(const Transform3D& from, const Transform3D& to) {
        // The tick has to fall between the two sets: it makes `from` the previous transform, which
        // the second set would otherwise simply overwrite.
        node.set_transform(from);
        tree.tick();
        node.set_transform(to);
    }
};

}  // namespace

TEST_F(InterpolationFixture, PositionAndRotationFollowTheFraction) {
    const Transform3D from{glm::mat3(1.0f), {-2, 0, 0}};
    const Transform3D to{basis::rotation_y(HALF_PI), {2, 4, 0}};
    tick_from_to(from, to);
    struct Case {
        float fraction;
        glm::vec3 origin;
        float yaw;
    };
    // Halfway, x from -2 to 2 gives 0 and y from 0 to 4 gives 2. The fractions -1 and 3 expect the
    // results of 0 and 1, so the fraction is clamped.
    for (const Case& c : {Case{0.0f, {-2, 0, 0}, 0.0f}, Case{0.5f, {0, 2, 0}, HALF_PI / 2},
                          Case{1.0f, {2, 4, 0}, HALF_PI}, Case{-1.0f, {-2, 0, 0}, 0.0f},
                          Case{3.0f, {2, 4, 0}, HALF_PI}}) {
        const Transform3D drawn = interpolated_global_transform(node, c.fraction);
        EXPECT_NEAR(glm::distance(drawn.origin, c.origin), 0.0f, 1e-5f) << c.fraction;
        // Forward (-Z) turns toward -X as yaw grows.
        const glm::vec3 forward = -drawn.basis[2];
        EXPECT_NEAR(std::atan2(-forward.x, -forward.z), c.yaw, 1e-4f) << c.fraction;
        // Blending the matrices entry by entry would shrink this axis to about 0.71 halfway
        // through the quarter turn.
        EXPECT_NEAR(glm::length(drawn.basis[0]), 1.0f, 1e-5f) << c.fraction;
    }
}

TEST_F(InterpolationFixture, ScaleIsInterpolatedWithoutShear) {
    tick_from_to({glm::mat3(1.0f), {}}, {basis::scaled(glm::mat3(1.0f), {3, 1, 1}), {}});
    const Transform3D drawn = interpolated_global_transform(node, 0.5f);
    // The x scale runs from 1 to 3, so halfway it is 2.
    EXPECT_NEAR(glm::length(drawn.basis[0]), 2.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(drawn.basis[0], drawn.basis[1]), 0.0f, 1e-5f);
}

TEST_F(InterpolationFixture, ANodeWithoutHistoryIsDrawnWhereItIs) {
    Node3D& fresh = tree.root().create_child<Node3D>("fresh");
    fresh.set_position({5, 0, 0});
    EXPECT_FALSE(fresh.has_previous_global_transform());
    EXPECT_EQ(interpolated_global_transform(fresh, 0.25f).origin, glm::vec3(5, 0, 0));
}

TEST_F(InterpolationFixture, AResetDrawsTheNodeWhereItIsAtAnyFraction) {
    tick_from_to({glm::mat3(1.0f), {0, 0, 0}}, {glm::mat3(1.0f), {10, 0, 0}});
    // Without the reset, fraction 0.7 would draw the node at x = 7.
    node.reset_physics_interpolation();
    EXPECT_EQ(interpolated_global_transform(node, 0.0f).origin, glm::vec3(10, 0, 0));
    EXPECT_EQ(interpolated_global_transform(node, 0.7f).origin, glm::vec3(10, 0, 0));
}

TEST_F(InterpolationFixture, AChildFollowsItsMovingParentBetweenTicks) {
    Node3D& child = node.create_child<Node3D>("child");
    child.set_position({0, 1, 0});
    tick_from_to({glm::mat3(1.0f), {0, 0, 0}}, {glm::mat3(1.0f), {4, 0, 0}});
    // The child's own offset never changes; its x of 1 is a quarter of the parent's way from 0 to
    // 4.
    EXPECT_NEAR(glm::distance(interpolated_global_transform(child, 0.25f).origin, {1, 1, 0}), 0.0f,
                1e-5f);
}
