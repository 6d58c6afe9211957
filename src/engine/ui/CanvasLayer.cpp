/*
 * Derives scale and size from one view query, so both follow the window without stored state.
 */
#include "engine/ui/CanvasLayer.h"

#include <algorithm>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"

float CanvasLayer::scale_for(glm::vec2 view_pixels) {
    const float short_side = std::min(view_pixels.x, view_pixels.y);
    // An empty view, as without a tree, gets scale 1, so size() never divides by zero.
    return short_side > 0.0f ? short_side / REFERENCE_SHORT_SIDE : 1.0f;
}

float CanvasLayer::scale() const {
    return scale_for(_view_pixels());
}

glm::vec2 CanvasLayer::size() const {
    return _view_pixels() / scale();
}

glm::vec2 CanvasLayer::_view_pixels() const {
    return tree() ? tree()->input().view_size() : glm::vec2(0.0f);
}
