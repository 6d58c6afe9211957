/*
 * Checks that a node created while its parent is entering the tree is entered and counted once.
 * Adding a branch runs _enter_tree() on Builder, which adds a child in the middle of that walk.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Node.h"
#include "engine/core/SceneTree.h"

namespace {

struct CountingNode : Node {
    explicit CountingNode(int& entered) : Node("Counting"), entered(entered) {}
    void _enter_tree() override { ++entered; }
    // The counter belongs to the test and has to outlive the node.
    int& entered;
};

// Builds a child of its own when it enters, as game objects build their parts.
struct Builder : Node {
    explicit Builder(int& child_entered) : Node("Builder"), child_entered(child_entered) {}
    void _enter_tree() override {
        // The guard keeps a second entry from building a second child.
        if (!find_child("Counting")) create_child<CountingNode>(child_entered);
    }
    int& child_entered;
};

}  // namespace

TEST(NodeEnter, ChildAddedWhileEnteringEntersOnceAndIsCountedOnce) {
    Clock clock(Clock::Mode::SIMULATED);
    SceneTree tree(clock);
    const std::size_t before = tree.node_count();
    int child_entered = 0;
    auto branch = std::make_unique<Node>("Branch");
    branch->create_child<Builder>(child_entered);
    Node& added = tree.root().add_child(std::move(branch));
    EXPECT_EQ(child_entered, 1);
    // Branch, Builder and the child built on entry make three.
    EXPECT_EQ(tree.node_count(), before + 3);

    tree.root().remove_child(added);
    // Removing the branch takes the late child off the count as well.
    EXPECT_EQ(tree.node_count(), before);
}
