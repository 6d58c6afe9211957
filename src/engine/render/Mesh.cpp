/*
 * Merges and computes bounding boxes, and makes assigning to a mesh count as an edit of it.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

AABB AABB::merged(const AABB& other) const {
    const glm::vec3 low = glm::min(position, other.position);
    const glm::vec3 high = glm::max(end(), other.end());
    return {low, high - low};
}

// The target's own revision goes up rather than taking the other's, which could equal the one
// already uploaded.
Mesh& Mesh::operator=(const Mesh& other) {
    surfaces = other.surfaces;
    mark_changed();
    return *this;
}

Mesh& Mesh::operator=(Mesh&& other) {
    surfaces = std::move(other.surfaces);
    mark_changed();
    return *this;
}

AABB Mesh::aabb() const {
    // The first vertex sets both corners, so the zero start never stretches the box.
    bool any = false;
    glm::vec3 low(0.0f), high(0.0f);
    for (const Surface& surface : surfaces) {
        for (const Vertex& vertex : surface.vertices) {
            low = any ? glm::min(low, vertex.position) : vertex.position;
            high = any ? glm::max(high, vertex.position) : vertex.position;
            any = true;
        }
    }
    return {low, high - low};
}
