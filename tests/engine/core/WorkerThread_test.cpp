/*
 * Checks how a WorkerThread runs one job and hands over its result. start() launches the job,
 * is_alive() tells whether it still runs, and wait_to_finish() joins the thread and gives the
 * result out once.
 */
#include "engine/core/WorkerThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <system_error>
#include <thread>

TEST(WorkerThread, HandsOverTheJobsResultOnlyThroughTheJoin) {
    WorkerThread<int> worker;
    EXPECT_FALSE(worker.is_started());
    ASSERT_TRUE(worker.start([] { return 42; }));
    EXPECT_TRUE(worker.is_started());
    while (worker.is_alive())
        std::this_thread::yield();
    // A finished job still counts as started until it is joined.
    EXPECT_TRUE(worker.is_started());
    EXPECT_EQ(worker.wait_to_finish(), 42);
    EXPECT_FALSE(worker.is_started());
    // The result was taken by the first call, so a second one gets nullopt.
    EXPECT_EQ(worker.wait_to_finish(), std::nullopt);
}

TEST(WorkerThread, AThreadThatCannotBeMadeLeavesNothingStarted) {
    WorkerThread<int> worker;
    // Takes the place of the thread maker and throws the error std::thread raises when no thread
    // can be created.
    const auto failing = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    EXPECT_FALSE(worker.start([] { return 1; }, failing));
    EXPECT_FALSE(worker.is_started());
    EXPECT_FALSE(worker.is_alive());
    EXPECT_EQ(worker.wait_to_finish(), std::nullopt);
}

TEST(WorkerThread, TheDestructorWaitsForARunningJob) {
    bool finished = false;
    {
        WorkerThread<int> worker;
        worker.start([&finished] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
            return 0;
        });
    }
    // The join in the destructor makes this plain bool readable here without a data race.
    EXPECT_TRUE(finished);
}
