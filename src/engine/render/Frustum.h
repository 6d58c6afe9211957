#pragma once

#include <array>
#include <glm/glm.hpp>

// The six planes of a projection's clip volume (view × projection, perspective or
// orthographic), for throwing away what cannot reach the picture before it is drawn.
class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const glm::mat4& view_projection) {
        const glm::mat4 m = glm::transpose(view_projection);  // rows as columns
        _planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (glm::vec4& plane : _planes)
            plane /= glm::length(glm::vec3(plane));
    }

    // False only when the sphere lies wholly outside one of the planes.
    bool intersects(const glm::vec3& center, float radius) const {
        for (const glm::vec4& plane : _planes) {
            if (glm::dot(glm::vec3(plane), center) + plane.w < -radius) return false;
        }
        return true;
    }

private:
    // Inside where dot(xyz, point) + w >= 0. The default passes everything.
    std::array<glm::vec4, 6> _planes{};
};
