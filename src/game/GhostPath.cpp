/*
 * Packs a sampled path into bytes and reads it back. add() rounds each axis to whole STEPs and
 * writes how much its step changed since the last sample; decode() sums those changes up again
 * from zero, so the axis order and the starting state must stay the same in both. at() turns
 * decoded points into a position for a tick.
 */
#include "game/GhostPath.h"

#include <algorithm>
#include <cmath>

#include "game/ReplayEncoding.h"

using replay_encoding::unzigzag;
using replay_encoding::zigzag;

namespace {
// Far beyond any run: a million kilometres out.
constexpr std::int64_t MAX_COORDINATE = std::int64_t{1} << 36;
}  // namespace

GhostPath::GhostPath(std::size_t capacity) {
    _bytes.reserve(capacity);
}

void GhostPath::clear() {
    _bytes.clear();
    std::fill(std::begin(_last), std::end(_last), 0);
    std::fill(std::begin(_last_step), std::end(_last_step), 0);
}

void GhostPath::add(const glm::vec3& point) {
    for (int axis = 0; axis < 3; ++axis) {
        const auto value = std::clamp(static_cast<std::int64_t>(std::llround(point[axis] / STEP)),
                                      -MAX_COORDINATE, MAX_COORDINATE);
        const std::int64_t step = value - _last[axis];
        // Coordinates 1.0, 1.5 and 2.0 give values 64, 96 and 128, steps 64, 32 and 32, and
        // changes 64, -32 and 0: steady motion costs little.
        std::uint64_t code = zigzag(step - _last_step[axis]);
        // Seven bits a byte, the lowest first; the high bit says that more follow. A code of 300
        // becomes 0xAC, 0x02.
        while (code >= 0x80) {
            _bytes.push_back(static_cast<std::uint8_t>(code | 0x80));
            code >>= 7;
        }
        _bytes.push_back(static_cast<std::uint8_t>(code));
        _last[axis] = value;
        _last_step[axis] = step;
    }
}

std::optional<std::vector<glm::vec3>> GhostPath::decode(std::span<const std::uint8_t> bytes,
                                                        std::size_t count) {
    std::vector<glm::vec3> points;
    points.reserve(count);
    std::int64_t last[3] = {0, 0, 0};
    std::int64_t last_step[3] = {0, 0, 0};
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        glm::vec3 point;
        for (int axis = 0; axis < 3; ++axis) {
            std::uint64_t code = 0;
            for (int shift = 0;; shift += 7) {
                if (at >= bytes.size() || shift > 49) return std::nullopt;
                code |= static_cast<std::uint64_t>(bytes[at] & 0x7f) << shift;
                if ((bytes[at++] & 0x80) == 0) break;
            }
            // Eight bytes of code at most, so the sums below stay far from overflow.
            const std::int64_t step = last_step[axis] + unzigzag(code);
            const std::int64_t value = last[axis] + step;
            // add() clamps its values, so two neighbours lie at most twice the limit apart;
            // anything beyond did not come from it.
            if (std::abs(step) > 2 * MAX_COORDINATE || std::abs(value) > MAX_COORDINATE) {
                return std::nullopt;
            }
            point[axis] = static_cast<float>(static_cast<double>(value) * STEP);
            last[axis] = value;
            last_step[axis] = step;
        }
        points.push_back(point);
    }
    // Bytes left over mean that the count and the data disagree.
    if (at != bytes.size()) return std::nullopt;
    return points;
}

glm::vec3 GhostPath::at(std::span<const glm::vec3> points, double tick) {
    if (points.empty()) return glm::vec3(0.0f);
    const double place = std::max(0.0, tick / INTERVAL);
    const auto index = static_cast<std::size_t>(place);
    // With three points, tick 18 gives place 1.5, between the last two; tick 24 gives index 2 and
    // ends here, as a single point does at every tick.
    if (index + 1 >= points.size()) return points.back();
    // Catmull-Rom through the neighbours: no corners where the samples meet.
    const glm::vec3& p0 = points[index > 0 ? index - 1 : 0];
    const glm::vec3& p1 = points[index];
    const glm::vec3& p2 = points[index + 1];
    // At either end of the path the missing neighbour is replaced by the end point itself.
    const glm::vec3& p3 = points[std::min(index + 2, points.size() - 1)];
    const auto t = static_cast<float>(place - static_cast<double>(index));
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}
