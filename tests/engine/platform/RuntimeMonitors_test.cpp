/*
 * Checks the counts of live nodes, orphans, resources and objects, and the heap figure. Each test
 * takes a sample first and compares later ones with it, so whatever else is alive in the process
 * does not matter.
 */
#include "engine/platform/RuntimeMonitors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Node3D.h"
#include "engine/core/SceneTree.h"
#include "engine/render/Material.h"

TEST(RuntimeMonitors, NodesOutsideTheTreeCountAsOrphans) {
    Clock clock(Clock::Mode::SIMULATED);
    SceneTree tree(clock);
    const RuntimeCounts before = RuntimeMonitors::sample(tree);

    auto loose = std::make_unique<Node3D>("loose");
    // The parent and its child are both outside the tree, hence two orphans and two objects more.
    loose->create_child<Node3D>("child");
    const RuntimeCounts detached = RuntimeMonitors::sample(tree);
    EXPECT_EQ(detached.orphans, before.orphans + 2);
    EXPECT_EQ(detached.nodes, before.nodes);
    EXPECT_EQ(detached.objects, before.objects + 2);

    // Ownership moves to the root and nothing is created, so the two pass from orphans to nodes
    // while the object count stays.
    tree.root().add_child(std::move(loose));
    const RuntimeCounts attached = RuntimeMonitors::sample(tree);
    EXPECT_EQ(attached.orphans, before.orphans);
    EXPECT_EQ(attached.nodes, before.nodes + 2);
    EXPECT_EQ(attached.objects, before.objects + 2);
}

TEST(RuntimeMonitors, ResourcesAreCountedAmongTheObjects) {
    Clock clock(Clock::Mode::SIMULATED);
    SceneTree tree(clock);
    const RuntimeCounts before = RuntimeMonitors::sample(tree);
    {
        const auto material = std::make_shared<Material>();
        const RuntimeCounts during = RuntimeMonitors::sample(tree);
        EXPECT_EQ(during.resources, before.resources + 1);
        EXPECT_EQ(during.objects, before.objects + 1);
    }
    EXPECT_EQ(RuntimeMonitors::sample(tree).resources, before.resources);
}

TEST(RuntimeMonitors, HeapFigureFollowsAllocations) {
    const std::size_t before = RuntimeMonitors::heap_in_use_bytes();
    std::vector<char> block(8 << 20, 1);
    EXPECT_GE(RuntimeMonitors::heap_in_use_bytes(), before + (8u << 20) - 4096);
    // Assigning an empty list clears the vector but keeps its capacity; shrink_to_fit is what
    // gives the 8 MiB back.
    block = {};
    block.shrink_to_fit();
    EXPECT_LT(RuntimeMonitors::heap_in_use_bytes(), before + (1u << 20));
}
