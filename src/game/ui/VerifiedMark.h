#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/Control.h"

// A green disc with a white tick: a score the server proved by re-simulating its run.
// Drawn rather than set in text, so it needs no glyph of the font.
class VerifiedMark : public Control {
public:
    static constexpr glm::vec2 SIZE{28.0f, 28.0f};
    static constexpr glm::vec4 DISC_COLOR{0.2f, 0.78f, 0.45f, 1.0f};
    static constexpr glm::vec4 TICK_COLOR{1.0f, 1.0f, 1.0f, 1.0f};

    VerifiedMark();

protected:
    glm::vec2 _get_minimum_size() const override { return SIZE; }
    void _draw(Canvas& canvas, glm::vec2 size) override;
};
