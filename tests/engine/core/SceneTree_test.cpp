/*
 * Checks the order and timing in which a SceneTree runs its nodes, timers, deferred calls,
 * deletions and tasks. The tests step the tree by hand: tick() runs physics steps, process_frame()
 * runs frame work, and flush_deleted() removes queued nodes. Recorder nodes write their callbacks
 * to a log shared with the fixture, so most checks compare that log with an expected order.
 */
#include "engine/core/SceneTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Node3D.h"

namespace {

// Log entries join the callback and the node's name, so one list shows the order across several
// nodes.
struct Recorder : Node {
    Recorder(std::string name, std::vector<std::string>& log) : Node(std::move(name)), log(log) {}
    void _ready() override { log.push_back("ready " + name()); }
    void _physics_process(double) override { log.push_back("tick " + name()); }
    void _process(double) override { log.push_back("frame " + name()); }
    void _exit_tree() override { log.push_back("exit " + name()); }
    std::vector<std::string>& log;
};

struct TreeFixture : ::testing::Test {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it on exit
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
};

}  // namespace

TEST_F(TreeFixture, ReadyRunsChildrenFirstAndTicksRunInTreeOrder) {
    auto parent = std::make_unique<Recorder>("parent", log);
    parent->create_child<Recorder>("child", log);
    // The branch was built outside the tree, so its ready calls run here, once both nodes are in.
    tree.root().add_child(std::move(parent));
    EXPECT_EQ(log, (std::vector<std::string>{"ready child", "ready parent"}));
    log.clear();
    tree.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"tick parent", "tick child"}));
}

TEST_F(TreeFixture, PauseStopsPausableNodesButNotThoseThatAlwaysRun) {
    auto& game = tree.root().create_child<Recorder>("game", log);
    auto& ui = tree.root().create_child<Recorder>("ui", log);
    ui.set_process_mode(Node::ProcessMode::ALWAYS);
    // The button sets no mode of its own and takes ALWAYS from its parent.
    ui.create_child<Recorder>("button", log);
    // Drops the ready entries, so what follows holds just the work done under the pause.
    log.clear();
    tree.set_paused(true);
    tree.tick();
    tree.process_frame(SceneTree::TICK_SECONDS);
    EXPECT_EQ(log,
              (std::vector<std::string>{"tick ui", "tick button", "frame ui", "frame button"}));
    EXPECT_FALSE(game.can_process());
    EXPECT_TRUE(ui.child(0)->can_process());
}

// Twelve frames make 0.2 s, twice the timers' 0.1 s, and the timer that ran still fired once. The
// other made no progress in the pause and needs frames after it.
TEST_F(TreeFixture, TimersThatRunAlwaysFireThroughAPauseOthersWait) {
    int always = 0, pausable = 0;
    tree.create_timer(0.1, true, [&] { ++always; });
    tree.create_timer(0.1, false, [&] { ++pausable; });
    tree.set_paused(true);
    for (int i = 0; i < 12; ++i)
        tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(always, 1);
    EXPECT_EQ(pausable, 0);
    tree.set_paused(false);
    for (int i = 0; i < 12; ++i)
        tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(pausable, 1);
}

TEST_F(TreeFixture, CancelledTimerNeverFires) {
    int fired = 0;
    const auto id = tree.create_timer(0.05, true, [&] { ++fired; });
    tree.cancel_timer(id);
    // Ten frames cover about 0.17 s, well past the 0.05 s the timer was set to.
    for (int i = 0; i < 10; ++i)
        tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(fired, 0);
}

// The child is queued by itself and is also part of its queued parent. It must still be freed
// once: two nodes disappear and one exit is logged for each, the child's first.
TEST_F(TreeFixture, QueueFreeWaitsForTheEndOfTheFrameAndTakesTheSubtree) {
    auto& parent = tree.root().create_child<Recorder>("parent", log);
    auto& child = parent.create_child<Recorder>("child", log);
    const std::size_t alive = Node::instance_count();
    child.queue_free();
    parent.queue_free();
    tree.tick();  // both still there, but they no longer tick
    EXPECT_EQ(tree.root().child_count(), 1u);
    log.clear();
    tree.flush_deleted();
    EXPECT_EQ(tree.root().child_count(), 0u);
    EXPECT_EQ(Node::instance_count(), alive - 2);
    EXPECT_EQ(log, (std::vector<std::string>{"exit child", "exit parent"}));
}

TEST_F(TreeFixture, DeferredCallsRunAfterTheFrameInRequestOrder) {
    std::vector<int> order;
    tree.call_deferred([&] {
        order.push_back(1);
        // A call requested by a running deferred call still runs in the same frame, but behind
        // those already queued. That puts 3 after 2.
        tree.call_deferred([&] { order.push_back(3); });
    });
    tree.call_deferred([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(TreeFixture, AdvanceTicksRunsWholeTicksAndKeepsTheRemainder) {
    // Two and a half ticks of time run two ticks and leave half a tick as the interpolation
    // fraction.
    EXPECT_EQ(tree.advance_ticks(2.5 / 60.0), 2);
    EXPECT_NEAR(tree.interpolation_fraction(), 0.5, 1e-9);
    // Ten seconds would be 600 ticks. The cap keeps one long frame from running them all.
    EXPECT_EQ(tree.advance_ticks(10.0), SceneTree::MAX_TICKS_PER_FRAME);
}

// A tick takes the transform it finds as the previous one. A move made after a tick therefore
// shows up there one tick later, unless a reset copies the current transform at once.
TEST_F(TreeFixture, InterpolationHistoryFollowsTicksAndResets) {
    auto& body = tree.root().create_child<Node3D>("body");
    tree.tick();
    body.set_position({1, 0, 0});
    EXPECT_EQ(body.previous_global_transform().origin, glm::vec3(0, 0, 0));
    tree.tick();
    EXPECT_EQ(body.previous_global_transform().origin, glm::vec3(1, 0, 0));
    body.set_position({5, 0, 0});
    body.reset_physics_interpolation();
    EXPECT_EQ(body.previous_global_transform().origin, glm::vec3(5, 0, 0));
}

namespace {
// The coroutine keeps references to the tree and log, so both must outlive it while it is
// suspended.
Task<int> wait_and_add(SceneTree& tree, std::vector<std::string>& log, int value) {
    co_await tree.next_frame();
    log.push_back("child resumed");
    co_return value + 1;
}

Task<> sequence(SceneTree& tree, std::vector<std::string>& log) {
    log.push_back("start");
    // The child's result resumes this task in the same frame, so "child resumed" and "got 42"
    // arrive together.
    const int result = co_await wait_and_add(tree, log, 41);
    log.push_back("got " + std::to_string(result));
    co_await tree.wait(0.5);
    log.push_back("after timer");
    co_await tree.frame_drawn();
    log.push_back("drawn");
}
}  // namespace

TEST_F(TreeFixture, TasksAwaitFramesTimersAndOtherTasks) {
    tree.spawn(sequence(tree, log));
    // Spawning runs the task at once up to its first wait.
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(log.back(), "got 42");
    tree.set_paused(true);  // the wait runs through a pause
    // The 0.5 s wait takes 30 frames of 1/60 s. After 29 it must still be pending, and the next
    // frame ends it.
    for (int i = 0; i < 29; ++i)
        tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(log.back(), "got 42");
    tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(log.back(), "after timer");
    // Drawing is reported by the caller. No amount of process_frame() calls stands in for it here.
    tree.notify_frame_drawn();
    EXPECT_EQ(log.back(), "drawn");
}

// The tree ends while the task waits for its timer. The task must not be resumed then, so the log
// stops at "got 42". The log is declared outside the block because the task refers to it.
TEST(SceneTreeLifetime, TreeEndingWhileTasksWaitLeavesNothingBehind) {
    Clock clock{Clock::Mode::SIMULATED};
    std::vector<std::string> log;
    {
        SceneTree tree{clock};
        tree.spawn(sequence(tree, log));
        tree.process_frame(1.0 / 60.0);
    }
    EXPECT_EQ(log.back(), "got 42");
}

TEST_F(TreeFixture, FreeChildWaitsForTheFrameInsideTheTreeAndActsAtOnceOutside) {
    auto& inside = tree.root().create_child<Node>("inside");
    Node& doomed = inside.create_child<Node>("doomed");
    // Inside a tree the child stays until the flush, so code still walking the children does not
    // lose one midway.
    inside.free_child(doomed);
    EXPECT_EQ(inside.child_count(), 1u);
    tree.flush_deleted();
    EXPECT_EQ(inside.child_count(), 0u);

    Node outside("outside");
    // Without a tree there is no flush to wait for, so the child goes immediately.
    outside.free_child(outside.create_child<Node>("doomed"));
    EXPECT_EQ(outside.child_count(), 0u);
}
