/*
 * Fills the control's whole rectangle; a material replaces the plain colour entirely.
 */
#include "engine/ui/ColorRect.h"

#include "engine/ui/Canvas.h"

void ColorRect::_draw(Canvas& canvas, glm::vec2 size) {
    if (material) {
        canvas.draw_material_rect(material, {{}, size});
        return;
    }
    canvas.draw_rect({{}, size}, color);
}
