/*
 * Blends a node's last two global transforms, so that motion looks smooth between ticks.
 */
#include "engine/render/RenderInterpolation.h"

#include <algorithm>

#include "engine/core/Node3D.h"

Transform3D interpolated_global_transform(const Node3D& node, float fraction) {
    const Transform3D current = node.global_transform();
    if (!node.has_previous_global_transform()) return current;
    const Transform3D& previous = node.previous_global_transform();
    // A node at rest needs no blending.
    if (previous == current) return current;
    return interpolate(previous, current, std::clamp(fraction, 0.0f, 1.0f));
}
