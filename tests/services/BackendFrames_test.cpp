// The game's own loop while the backend sends what no frame should wait for: an
// answer far beyond the cap, with or without its length, a body without end, and a
// valid answer just under the cap, which is parsed off the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "services/API.h"
#include "services/Services.h"
#include "support/FrameTime.h"
#include "support/HeadlessScene.h"
#include "support/TestBackend.h"

namespace {
using Reply = TestBackend::Reply;

struct Outcome {
    bool success = false;
    std::string message;
};

// The whole answer is dropped inside the coroutine, so that its cost falls in a frame.
Task<> fetch_leaderboard(std::optional<Outcome>& outcome) {
    API::Answer answer = co_await api()._http_get("/leaderboard");
    outcome = Outcome{API::is_success(answer.record), answer.record.value("message", "")};
}

// A leaderboard page of many small entries, as large as the cap allows.
std::string leaderboard_near_the_cap() {
    std::string body = R"({"success":true,"data":{"entries":[)";
    const std::string entry = R"({"rank":1,"username":"u4220260707153012","score":12345},)";
    while (body.size() + entry.size() < HttpClient::MAX_ANSWER_BYTES - 8192)
        body += entry;
    return body + "{}]}}";
}

using Frame = FrameTime;

Frame measure(HeadlessScene& scene) {
    return FrameTime::of([&] { scene.run_frame(); });
}

double median_wall(std::vector<Frame> frames) {
    std::sort(frames.begin(), frames.end(),
              [](const Frame& a, const Frame& b) { return a.wall_ms < b.wall_ms; });
    return frames[frames.size() / 2].wall_ms;
}
}  // namespace

// A frame that waits (on the network, a lock, a file) is long on the wall clock; one
// that works long is long in its own time. Frames in which the system ran another
// thread (the test's own server, say) are judged by their own time only, so that a
// loaded machine cannot fail the test.
TEST(BackendAnswers, NoFrameWaitsOnThem) {
    constexpr double LONGEST_MS = 20.0;
    const struct {
        const char* name;
        Reply reply;
        bool success;
    } cases[] = {
        {"a 50 MB answer", Reply::text(std::string(50u << 20, ' ')), false},
        {"50 MB without a stated length", Reply::chunked(std::string(50u << 20, ' ')), false},
        {"a body without end", Reply::endless(), false},
        {"a leaderboard just under the cap", Reply::chunked(leaderboard_near_the_cap()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBackend backend;
        backend.on("GET", "/leaderboard", c.reply);
        HeadlessScene scene(
            RuntimeOptions{.api_base = backend.base_url(), .api_ca_file = backend.ca_file()});
        // The runtime's own first iterations are not the backend's.
        scene.run_ticks(3);
        std::optional<Outcome> outcome;
        scene.tree.spawn(fetch_leaderboard(outcome));

        std::vector<Frame> frames;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!outcome && std::chrono::steady_clock::now() < give_up)
            frames.push_back(measure(scene));
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->success, c.success);
        if (!c.success) {
            EXPECT_EQ(outcome->message, "connection failed");
        }

        Frame longest_wall, longest_cpu;
        int preempted = 0;
        for (const Frame& frame : frames) {
            if (frame.cpu_ms > longest_cpu.cpu_ms) longest_cpu = frame;
            if (frame.preempted) {
                ++preempted;
                continue;
            }
            if (frame.wall_ms > longest_wall.wall_ms) longest_wall = frame;
        }
        std::printf(
            "[ frames ] %s: %zu frames, median %.3f ms; longest %.3f ms on the wall clock, "
            "%.3f ms of the thread's own time; %d frames preempted\n",
            c.name, frames.size(), median_wall(frames), longest_wall.wall_ms, longest_cpu.cpu_ms,
            preempted);
        EXPECT_LT(longest_wall.wall_ms, LONGEST_MS);
        EXPECT_LT(longest_cpu.cpu_ms, LONGEST_MS);
    }
}
