#include "app/Runtime.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// On the real clock the loop draws no more frames a second than the tree's cap (60
// ticks a second alone would let ten frames pass in a sixth of a second).
TEST(RuntimeFrameCap, HoldsTheLoopToTheTreesMaximum) {
    Runtime runtime(RuntimeOptions{.real_time = true, .services = false});
    runtime.tree().set_max_fps(25);
    const auto start = std::chrono::steady_clock::now();
    const auto frames_before = runtime.tree().frames_run();
    for (int i = 0; i < 10; ++i)
        runtime.run_iteration();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Ten frames at 25 a second take at least nine periods (the first starts at once).
    EXPECT_GE(seconds, 9.0 / 25.0);
    EXPECT_EQ(runtime.tree().frames_run() - frames_before, 10u);
}

}  // namespace
