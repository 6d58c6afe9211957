#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

// Where the ball was every INTERVAL ticks of a run, kept in a replay so that a later run
// can show the ghost of it without simulating it again. Points are rounded to STEP and
// stored as second differences, a byte or two per axis.
class GhostPath {
public:
    static constexpr std::uint32_t INTERVAL = 12;
    static constexpr double STEP = 1.0 / 64.0;

    // Starts an empty path; the buffer keeps its capacity.
    explicit GhostPath(std::size_t capacity = 0);
    void clear();
    // The point of the next sample: the first at the run's start, then every INTERVAL.
    void add(const glm::vec3& point);
    const std::vector<std::uint8_t>& bytes() const { return _bytes; }

    // The points of an encoded path of `count` points; nothing when it is malformed.
    static std::optional<std::vector<glm::vec3>> decode(std::span<const std::uint8_t> bytes,
                                                        std::size_t count);
    // How many points a run of `ticks` ticks has.
    static std::size_t point_count(std::uint32_t ticks) { return ticks / INTERVAL + 1; }
    // The position at `tick`, smoothly between the points; the last point after the end.
    static glm::vec3 at(std::span<const glm::vec3> points, double tick);

private:
    std::vector<std::uint8_t> _bytes;
    std::int64_t _last[3] = {0, 0, 0};
    std::int64_t _last_step[3] = {0, 0, 0};
};
