/*
 * Checks that BulletAllocator reuses freed blocks, by watching the count of blocks it has made.
 * One test calls it directly, and the other lets Bullet create and drop collision pairs.
 */
#include "engine/physics/BulletAllocator.h"

#include <gtest/gtest.h>

#include "engine/physics/Area3D.h"
#include "engine/physics/StaticBody3D.h"
#include "support/HeadlessScene.h"

TEST(BulletAllocator, FreedBlocksAreHandedOutAgain) {
    void* first = BulletAllocator::allocate(40);
    BulletAllocator::release(first);
    const std::size_t made = BulletAllocator::blocks_made();
    // 40 and 50 bytes both round up to 64, so the freed block fits and the count stays put.
    void* second = BulletAllocator::allocate(50);  // the same 64-byte class
    EXPECT_EQ(second, first);
    EXPECT_EQ(BulletAllocator::blocks_made(), made);
    BulletAllocator::release(second);
    void* large = BulletAllocator::allocate(1 << 20);  // beyond the pool: straight to the heap
    ASSERT_NE(large, nullptr);
    BulletAllocator::release(large);
}

TEST(BulletAllocator, PairsMadeAndUnmadeAgainReuseTheirBlocks) {
    HeadlessScene scene(false);
    auto& trigger = scene.root().create_child<Area3D>("Trigger");
    trigger.add_shape(CollisionShape::sphere(0.5f));
    // A body of several shapes: Bullet builds a compound pair for it.
    auto& box = scene.root().create_child<StaticBody3D>("Box");
    box.add_shape(CollisionShape::box(glm::vec3(0.2f), {glm::mat3(1.0f), {0, 0.1f, 0}}));
    box.add_shape(CollisionShape::box(glm::vec3(0.2f), {glm::mat3(1.0f), {0, -0.1f, 0}}));
    // Ticks run after each move so that the pair is really made and then dropped.
    const auto meet_and_part = [&] {
        box.set_position({0, 0, 0});
        scene.run_ticks(2);
        box.set_position({10, 0, 0});
        scene.run_ticks(2);
    };
    // The first round may make new blocks; the twenty after it must live off those.
    meet_and_part();
    const std::size_t made = BulletAllocator::blocks_made();
    for (int i = 0; i < 20; ++i)
        meet_and_part();
    EXPECT_EQ(BulletAllocator::blocks_made(), made);
}
