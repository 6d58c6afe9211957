/*
 * Checks how a ghost's path is packed into bytes, unpacked and followed. Made-up points go in
 * through add(), and decode() must return them within rounding or refuse bytes that do not fit the
 * count. The last test feeds points straight to at(), which takes a time in ticks.
 */
#include "game/GhostPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

namespace {

// A ball rolling along, through a turn and over a jump.
std::vector<glm::vec3> rolling_path(int count) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) * 0.2f;
        // Points 41 to 49 leave the ground along half a sine wave: 3 units up at point 45, nearly
        // down again at 49.
        const float jump = (i > 40 && i < 50) ? 3.0f * std::sin((i - 40) * 0.314f) : 0.0f;
        points.push_back({8.0f * std::sin(t * 0.1f), 0.6f + jump, -15.0f * t});
    }
    return points;
}

}  // namespace

TEST(GhostPath, ComesBackWithinHalfAStep) {
    const std::vector<glm::vec3> points = rolling_path(200);
    GhostPath path(64);
    for (const glm::vec3& point : points)
        path.add(point);
    const auto decoded = GhostPath::decode(path.bytes(), points.size());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The bound is the same for point 199 as for point 0, so rounding errors must not add up
        // along the path.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR((*decoded)[i][axis], points[i][axis], GhostPath::STEP / 2 + 1e-4) << i;
    }
    // About three bytes a point: a 200 s run's path is a few kilobytes.
    EXPECT_LE(path.bytes().size(), points.size() * 4);
}

TEST(GhostPath, RefusesBytesThatDoNotMakeThePoints) {
    GhostPath path;
    for (const glm::vec3& point : rolling_path(10))
        path.add(point);
    std::vector<std::uint8_t> bytes = path.bytes();
    EXPECT_FALSE(GhostPath::decode(bytes, 11));  // a point short
    bytes.push_back(0);
    EXPECT_FALSE(GhostPath::decode(bytes, 10));                               // a byte too many
    EXPECT_FALSE(GhostPath::decode(std::vector<std::uint8_t>(12, 0xff), 1));  // endless number
}

TEST(GhostPath, AnEmptiedPathStartsAfresh) {
    GhostPath path;
    path.add({100.0f, 5.0f, -900.0f});
    // Must also forget the last point added, or the next one would be decoded relative to it.
    path.clear();
    path.add({1.0f, 0.5f, -2.0f});
    const auto decoded = GhostPath::decode(path.bytes(), 1);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)[0], glm::vec3(1.0f, 0.5f, -2.0f));
}

TEST(GhostPath, FollowsThePointsSmoothlyAndStopsAtTheLast) {
    const std::vector<glm::vec3> points = rolling_path(30);
    constexpr double INTERVAL = GhostPath::INTERVAL;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_LT(glm::distance(GhostPath::at(points, i * INTERVAL), points[i]), 1e-4f) << i;
    }
    // Between two points it stays near the chord and moves a little each tick.
    glm::vec3 before = GhostPath::at(points, 0.0);
    // Neighbouring points lie about 3 units apart, so a jump from one to the next would break the
    // 0.6 bound.
    for (std::uint32_t tick = 1; tick < 28 * GhostPath::INTERVAL; ++tick) {
        const glm::vec3 now = GhostPath::at(points, tick);
        EXPECT_LT(glm::distance(now, before), 0.6f) << tick;
        before = now;
    }
    EXPECT_EQ(GhostPath::at(points, 1e6), points.back());
}
