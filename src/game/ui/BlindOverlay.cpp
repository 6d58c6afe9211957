/*
 * Draws a full-screen vignette whose strength lives only in the material's parameter, which both
 * the getter and the draw check read.
 */
#include "game/ui/BlindOverlay.h"

#include "engine/ui/CanvasMaterial.h"

// At full strength a distance of 0.24 gives smoothstep 0.5 and alpha 0.575; from 0.38 outwards
// 1.15 is capped at 0.92.
const char* const BlindOverlay::SHADER = R"(
uniform float strength;
vec4 canvas_fragment(vec2 uv) {
    float d = distance(uv, vec2(0.5, 0.6));
    float dark = smoothstep(0.10, 0.38, d);
    return vec4(0.02, 0.0, 0.05, min(dark * strength * 1.15, 0.92));
}
)";

BlindOverlay::BlindOverlay() : ColorRect("BlindOverlay") {
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    mouse_filter = MouseFilter::IGNORE;
    material = std::make_shared<CanvasMaterial>(SHADER);
    material->set_parameter("strength", 0.0f);
}

float BlindOverlay::strength() const {
    return material->parameter("strength");
}

void BlindOverlay::_draw(Canvas& canvas, glm::vec2 size) {
    // Nothing to see: no full-screen pass for it.
    if (strength() <= 0.0f) return;
    ColorRect::_draw(canvas, size);
}
