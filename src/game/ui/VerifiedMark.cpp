#include "game/ui/VerifiedMark.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

VerifiedMark::VerifiedMark() : Control("VerifiedMark") {
    mouse_filter = MouseFilter::IGNORE;
}

void VerifiedMark::_draw(Canvas& canvas, glm::vec2 size) {
    const glm::vec2 centre = size * 0.5f;
    const float radius = std::min(size.x, size.y) * 0.5f;
    canvas.draw_circle(centre, radius, DISC_COLOR);
    // The tick: a short stroke down to the bottom and a long one up to the right.
    const glm::vec2 left = centre + glm::vec2(-0.45f, 0.02f) * radius;
    const glm::vec2 bottom = centre + glm::vec2(-0.12f, 0.36f) * radius;
    const glm::vec2 right = centre + glm::vec2(0.48f, -0.34f) * radius;
    const float width = std::max(2.0f, radius * 0.22f);
    canvas.draw_line(left, bottom, TICK_COLOR, width);
    canvas.draw_line(bottom, right, TICK_COLOR, width);
}
