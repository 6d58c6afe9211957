/*
 * Reports the image's pixel size as the minimum and paints it over the control, stretched or
 * fitted and centred.
 */
#include "engine/ui/TextureRect.h"

#include <algorithm>

#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"

glm::vec2 TextureRect::_get_minimum_size() const {
    if (!texture || expand) return glm::vec2(0.0f);
    return {texture->width(), texture->height()};
}

void TextureRect::_draw(Canvas& canvas, glm::vec2 size) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    Rect2 area{{}, size};
    if (stretch == Stretch::KEEP_ASPECT_CENTERED) {
        const glm::vec2 image(texture->width(), texture->height());
        // The smaller ratio lets both sides fit: a 100x50 image in 200x200 gives 2, so 200x100
        // placed at y 50.
        const float fit = std::min(size.x / image.x, size.y / image.y);
        area.size = image * fit;
        area.position = (size - area.size) * 0.5f;
    }
    canvas.draw_texture_rect(texture, area);
}
