#pragma once

#include <memory>

#include "engine/ui/ColorRect.h"

class CanvasMaterial;

// The dark vignette of the blind trap, over the whole screen: a clear spot a little
// below the centre, darkness rising smoothly around it, never quite black. Drawn by
// its own 2D program, whose one parameter `strength` (0 to 1) the game writes; at 0 it
// draws nothing at all. Every pointer event passes through it.
class BlindOverlay : public ColorRect {
public:
    BlindOverlay();

    // The program's source, for tests that draw it alone.
    static const char* const SHADER;

    float strength() const;

protected:
    void _draw(Canvas& canvas, glm::vec2 size) override;
};
