#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "engine/render/Mesh.h"
#include "engine/render/MeshInstance3D.h"

// A glowing strip along one edge of a segment: a box standing on the floor, flush
// with the track's edge. Where a neighbouring segment turns or tilts, the end there is
// cut on the plane halfway between the two headings, so the two strips meet in a
// mitre instead of crossing on the inside of the turn and leaving a notch outside.
// Each strip owns its mesh, edited in place.
class EdgeStrip : public MeshInstance3D {
public:
    enum class End { START, FINISH };  // z = +6, where the previous segment meets it; z = -6
    static constexpr glm::vec3 SIZE{0.3f, 0.12f, 12.06f};
    // How far each end reaches past the segment's end, or past the mitre plane.
    static constexpr float OVERLAP = 0.03f;

    // side -1 for the left edge, +1 for the right.
    EdgeStrip(float side, std::shared_ptr<Material> material);

    // Cuts `end` for a neighbour heading along `neighbour_forward` (a unit vector in the
    // segment's coordinates); without one the end is square.
    void fit_end(End end, const std::optional<glm::vec3>& neighbour_forward);

private:
    static constexpr int VERTEX_COUNT = 24;
    std::array<glm::vec3, VERTEX_COUNT> _square{};  // the uncut box, in the strip's coordinates
};
