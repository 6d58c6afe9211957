/*
 * Sends a key event through a small scene tree and checks which nodes hear it and in what order.
 * send() passes one event to dispatch_input(), the nodes write their names to the log, and the
 * event's handled flag reports whether it was taken.
 */
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/input/InputEventKey.h"

namespace {

// Writes its name into a shared log when it hears an event, and takes it when told.
struct Hearer : Node {
    Hearer(std::string name, std::vector<std::string>& log) : Node(std::move(name)), log(log) {}
    std::vector<std::string>& log;
    bool takes = false;
    void _unhandled_input(InputEvent& event) override {
        log.push_back(name());
        if (takes) event.handled = true;
    }
};

// root ─ Game ─ Ball
//             └ Ui (runs always) ─ Panel
struct Dispatch : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    // The log goes before the tree does, so a Hearer may write to it on input but not on exit.
    std::vector<std::string> log;
    // Members are initialised in this order, so a parent has to stand above its children.
    Hearer& game = tree.root().create_child<Hearer>("Game", log);
    Hearer& ball = game.create_child<Hearer>("Ball", log);
    Hearer& ui = game.create_child<Hearer>("Ui", log);
    Hearer& panel = ui.create_child<Hearer>("Panel", log);

    Dispatch() { ui.set_process_mode(Node::ProcessMode::ALWAYS); }

    bool send() {
        InputEventKey key(SDL_SCANCODE_ESCAPE, true);
        tree.dispatch_input(key);
        return key.handled;
    }
};

using Log = std::vector<std::string>;

TEST_F(Dispatch, LastChildFirstChildrenBeforeTheirParent) {
    EXPECT_FALSE(send());
    EXPECT_EQ(log, (Log{"Panel", "Ui", "Ball", "Game"}));
}

// Panel hears the event first but leaves it. Ui takes it, so Ball and Game are not reached.
TEST_F(Dispatch, AHandledEventGoesNoFurther) {
    ui.takes = true;
    EXPECT_TRUE(send());
    EXPECT_EQ(log, (Log{"Panel", "Ui"}));
}

// Panel inherits the mode from Ui. Game is paused itself, yet the walk still has to pass through
// it to reach them.
TEST_F(Dispatch, WhilePausedOnlyNodesThatAlwaysRunHear) {
    tree.set_paused(true);
    send();
    EXPECT_EQ(log, (Log{"Panel", "Ui"}));
}

TEST_F(Dispatch, WhatTheUiTakesReachesNoNode) {
    int offered = 0;
    // The handler is asked before any node, and returning true ends the dispatch with the event
    // handled.
    tree.set_gui_input_handler([&](InputEvent&) { return ++offered == 1; });
    EXPECT_TRUE(send());
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(send());  // the second it lets through
    EXPECT_EQ(log.size(), 4u);
    // The handler refers to a local variable and the tree outlives this test body, so it is
    // removed here.
    tree.set_gui_input_handler(nullptr);
}

}  // namespace
