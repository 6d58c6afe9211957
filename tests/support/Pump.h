#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/SceneTree.h"

// Runs frames of the tree until `done` holds or a generous bound has passed (a
// guard against a hung test, not a measure of speed). Returns whether `done` held.
inline bool pump_until(SceneTree& tree, const std::function<bool()>& done,
                       std::chrono::seconds bound = std::chrono::seconds(60)) {
    const auto give_up = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        tree.process_frame(SceneTree::TICK_SECONDS);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
