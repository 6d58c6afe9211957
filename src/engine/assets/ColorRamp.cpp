/*
 * Turns an offset into a colour by walking points that the constructor has sorted.
 */
#include "engine/assets/ColorRamp.h"

#include <algorithm>

ColorRamp::ColorRamp() : ColorRamp({{0.0f, glm::vec4(0, 0, 0, 1)}, {1.0f, glm::vec4(1.0f)}}) {}

ColorRamp::ColorRamp(std::vector<Point> points) : _points(std::move(points)) {
    // The stable sort keeps points of equal offset in the order given, so such a pair makes a hard
    // step.
    std::stable_sort(_points.begin(), _points.end(),
                     [](const Point& a, const Point& b) { return a.offset < b.offset; });
}

glm::vec4 ColorRamp::sample(float offset) const {
    if (_points.empty()) return glm::vec4(1.0f);
    if (offset <= _points.front().offset) return _points.front().color;
    for (std::size_t i = 1; i < _points.size(); ++i) {
        const Point& high = _points[i];
        if (offset > high.offset) continue;
        const Point& low = _points[i - 1];
        const float span = high.offset - low.offset;
        // With points at 0.5 and 1.0, offset 0.6 gets weight 0.1 / 0.5 = 0.2, mostly the lower
        // colour.
        const float weight = span > 0.0f ? (offset - low.offset) / span : 1.0f;
        return glm::mix(low.color, high.color, weight);
    }
    return _points.back().color;
}
