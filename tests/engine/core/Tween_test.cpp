/*
 * Checks the easing curves and then runs tweens on a simulated scene tree. create_tween() ties a
 * tween to an owner node, tracks are added through the returned TweenHandle, and process_frame()
 * moves them forward. The handle also decides the tween's lifetime, since killing, replacing or
 * destroying it ends the tween.
 */
#include "engine/core/Tween.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/BasisParts.h"
#include "engine/core/Clock.h"
#include "engine/core/Node3D.h"
#include "engine/core/SceneTree.h"
#include "engine/core/TweenManager.h"

TEST(Tween, EasingCurves) {
    using E = Tween::Ease;
    const struct {
        E ease;
        float t;
        float value;
    } cases[] = {
        {E::LINEAR, 0.0f, 0.0f},    {E::LINEAR, 0.3f, 0.3f},      {E::LINEAR, 1.0f, 1.0f},
        {E::CUBIC_OUT, 0.0f, 0.0f}, {E::CUBIC_OUT, 0.5f, 0.875f}, {E::CUBIC_OUT, 1.0f, 1.0f},
        {E::BACK_OUT, 0.0f, 0.0f},  {E::BACK_OUT, 0.5f, 1.0877f}, {E::BACK_OUT, 1.0f, 1.0f},
        {E::LINEAR, 1.5f, 1.0f},    {E::BACK_OUT, -1.0f, 0.0f},
    };
    // Cubic-out at 0.5 is 1 - 0.5^3 = 0.875. The last two cases lie outside 0 to 1 and are clamped
    // to the nearer end.
    for (const auto& c : cases) {
        EXPECT_NEAR(Tween::ease(c.ease, c.t), c.value, 1e-4f)
            << static_cast<int>(c.ease) << " " << c.t;
    }
    // Back-out overshoots by about 10 % and settles.
    float peak = 0.0f;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, Tween::ease(E::BACK_OUT, i / 100.0f));
    EXPECT_NEAR(peak, 1.1f, 0.005f);
}

class TweenInTree : public testing::Test {
protected:
    // With the default of 0.1 s per frame, a 1 s tween moves by a tenth of its range each frame.
    void frames(int count, double delta = 0.1) {
        for (int i = 0; i < count; ++i)
            tree.process_frame(delta);
    }

    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    // The tree owns the node, so this reference is declared after the tree and holds as long as
    // the node stays in it.
    Node3D& node = tree.root().create_child<Node3D>("Target");
};

TEST_F(TweenInTree, SequenceRunsTracksOneAfterAnother) {
    // The -1 lies outside both tracks' ranges, so a track that writes too early is noticed. These
    // floats are declared before the handle, so the tween dies before the variables its callbacks
    // write to.
    float a = -1.0f, b = -1.0f;
    TweenHandle tween = tree.create_tween(node);
    tween->tween_float([&](float v) { a = v; }, 0.0f, 1.0f, 0.4);
    tween->tween_float([&](float v) { b = v; }, 10.0f, 20.0f, 0.4);
    EXPECT_DOUBLE_EQ(tween->total_duration(), 0.8);
    frames(2);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_EQ(b, -1.0f) << "the second track has not started";
    frames(4);
    EXPECT_EQ(a, 1.0f);
    // After 0.6 s the first track has used 0.4 s, which leaves the second 0.2 s of its 0.4 s:
    // halfway from 10 to 20.
    EXPECT_NEAR(b, 15.0f, 1e-4f);
    frames(3);
    EXPECT_EQ(b, 20.0f) << "a finished track lands exactly on its end value";
    EXPECT_FALSE(tween.is_running());
}

TEST_F(TweenInTree, ParallelTracksRunTogether) {
    TweenHandle tween = tree.create_tween(node);
    // Set before the tracks are added, so they start together and the total is the longest track,
    // not the sum of 0.6.
    tween->set_parallel();
    tween->tween_scale(node, glm::vec3(0.25f), glm::vec3(1.0f), 0.4, Tween::Ease::BACK_OUT);
    tween->tween_position(node, {0, 2.6f, 0}, {0, 0, 0}, 0.2, Tween::Ease::CUBIC_OUT);
    EXPECT_DOUBLE_EQ(tween->total_duration(), 0.4);
    frames(1);
    // The position is halfway through its 0.2 s and the scale a quarter through its 0.4 s. With
    // cubic-out at 0.875, y is 2.6 * 0.125 = 0.325.
    EXPECT_NEAR(node.position().y, 2.6f * (1.0f - Tween::ease(Tween::Ease::CUBIC_OUT, 0.5f)),
                1e-4f);
    EXPECT_NEAR(basis::get_scale(node.basis()).x,
                0.25f + 0.75f * Tween::ease(Tween::Ease::BACK_OUT, 0.25f), 1e-4f);
    frames(3);
    EXPECT_EQ(node.position(), glm::vec3(0.0f));
    EXPECT_NEAR(basis::get_scale(node.basis()).x, 1.0f, 1e-5f);
}

// Rotation and scale share one basis, so writing the scale has to keep the 0.7 rad turn already in
// it.
TEST_F(TweenInTree, ScaleKeepsTheRotation) {
    node.set_basis(basis::rotation_z(0.7f));
    TweenHandle tween = tree.create_tween(node);
    tween->tween_scale(node, glm::vec3(0.5f), glm::vec3(2.0f), 0.2);
    frames(3);
    EXPECT_NEAR(basis::get_euler(node.basis()).z, 0.7f, 1e-5f);
    EXPECT_NEAR(basis::get_scale(node.basis()).y, 2.0f, 1e-5f);
}

TEST_F(TweenInTree, KilledTweenStopsWhereItIsAndHandleDeathKills) {
    float value = 0.0f;
    TweenHandle tween = tree.create_tween(node);
    tween->tween_float([&](float v) { value = v; }, 0.0f, 1.0f, 1.0);
    frames(3);
    tween.kill();
    EXPECT_FALSE(tween.is_running());
    frames(10);
    EXPECT_NEAR(value, 0.3f, 1e-5f);
    {
        TweenHandle scoped = tree.create_tween(node);
        // No frame runs before the scope ends. Had this tween survived its handle, the value would
        // jump to 5 or more.
        scoped->tween_float([&](float v) { value = v; }, 5.0f, 6.0f, 1.0);
    }
    frames(5);
    EXPECT_NEAR(value, 0.3f, 1e-5f) << "a tween dies with its handle";
    EXPECT_EQ(tree.tweens().running_count(), 0u);
}

TEST_F(TweenInTree, ReplacingAHandleKillsTheOldTween) {
    float first = 0.0f, second = 0.0f;
    TweenHandle tween = tree.create_tween(node);
    tween->tween_float([&](float v) { first = v; }, 0.0f, 1.0f, 1.0);
    frames(1);
    // Assigning the new handle ends the old tween, which stays at the 0.1 it reached after one
    // frame. The two later frames move the second one to 0.2.
    tween = tree.create_tween(node);
    tween->tween_float([&](float v) { second = v; }, 0.0f, 1.0f, 1.0);
    frames(2);
    EXPECT_NEAR(first, 0.1f, 1e-5f);
    EXPECT_NEAR(second, 0.2f, 1e-5f);
}

// Whether a tween runs in a pause depends on the node it was created for. The game tween holds at
// 0.2 and goes on from there to 0.3, while the menu's runs through to 0.5.
TEST_F(TweenInTree, PausedTreeStopsTweensUnlessTheOwnerAlwaysRuns) {
    Node& menu = tree.root().create_child<Node>("Menu");
    menu.set_process_mode(Node::ProcessMode::ALWAYS);
    float game = 0.0f, ui = 0.0f;
    TweenHandle game_tween = tree.create_tween(node);
    game_tween->tween_float([&](float v) { game = v; }, 0.0f, 1.0f, 1.0);
    TweenHandle ui_tween = tree.create_tween(menu);
    ui_tween->tween_float([&](float v) { ui = v; }, 0.0f, 1.0f, 1.0);
    frames(2);
    tree.set_paused(true);
    frames(3);
    EXPECT_NEAR(game, 0.2f, 1e-5f);
    EXPECT_NEAR(ui, 0.5f, 1e-5f);
    tree.set_paused(false);
    frames(1);
    EXPECT_NEAR(game, 0.3f, 1e-5f);
}

TEST_F(TweenInTree, FinishedTweensReturnToThePoolWhileTheirHandlesLive) {
    const std::size_t pool = tree.tweens().pool_size();
    std::vector<TweenHandle> handles;
    // Each round's tween lasts exactly one frame and its handle is kept. Three times as many
    // tweens as slots fit only if a finished tween gives its slot back without waiting for its
    // handle.
    for (std::size_t round = 0; round < pool * 3; ++round) {
        handles.push_back(tree.create_tween(node));
        handles.back()->tween_position(node, glm::vec3(0.0f), glm::vec3(1.0f), 0.1);
        frames(1);
        EXPECT_FALSE(handles.back().is_running());
    }
    EXPECT_EQ(tree.tweens().pool_size(), pool);
    EXPECT_EQ(tree.tweens().running_count(), 0u);
    // A stale handle neither sees nor kills the tween now in its old slot.
    float value = 0.0f;
    TweenHandle fresh = tree.create_tween(node);
    fresh->tween_float([&](float v) { value = v; }, 0.0f, 1.0f, 1.0);
    for (TweenHandle& old : handles)
        old.kill();
    frames(5);
    // Five frames bring the new tween to 0.5 although every old handle was killed after it was
    // made.
    EXPECT_NEAR(value, 0.5f, 1e-5f);
}
