#include "game/EdgeStrip.h"

#include <cmath>

#include "engine/render/Primitives.h"
#include "game/TrackGenerator.h"

namespace {
constexpr float HALF_SEGMENT = static_cast<float>(TrackGenerator::SEGMENT_LENGTH) * 0.5f;
}  // namespace

EdgeStrip::EdgeStrip(float side, std::shared_ptr<Material> material)
    : MeshInstance3D(side < 0.0f ? "EdgeLeft" : "EdgeRight") {
    mesh = primitives::box({SIZE}, std::move(material));
    const auto& vertices = mesh->surfaces.front().vertices;
    for (int i = 0; i < VERTEX_COUNT; ++i)
        _square[i] = vertices[i].position;
    const float half_track = static_cast<float>(TrackGenerator::TRACK_WIDTH) * 0.5f;
    set_position({side * (half_track - SIZE.x * 0.5f), SIZE.y * 0.5f, 0.0f});
}

void EdgeStrip::fit_end(End end, const std::optional<glm::vec3>& neighbour_forward) {
    const float sign = end == End::START ? 1.0f : -1.0f;
    const float seam_z = sign * HALF_SEGMENT;
    // The cut plane passes through the seam's centre with this normal; square by default.
    glm::vec3 normal{0.0f, 0.0f, -1.0f};
    if (neighbour_forward) {
        const glm::vec3 sum = *neighbour_forward + glm::vec3(0.0f, 0.0f, -1.0f);
        // A neighbour turned back on itself has no halfway plane; keep the end square.
        if (std::abs(sum.z) > 1e-3f) normal = glm::normalize(sum);
    }
    const glm::vec3 offset = position();
    auto& vertices = mesh->surfaces.front().vertices;
    for (int i = 0; i < VERTEX_COUNT; ++i) {
        if (_square[i].z * sign <= 0.0f) continue;
        const glm::vec3 at = _square[i] + offset;  // in the segment's coordinates
        const float cut_z = seam_z - (at.x * normal.x + at.y * normal.y) / normal.z;
        vertices[i].position.z = cut_z + sign * OVERLAP - offset.z;
        // The end face lies in the cut plane; the side faces keep their normals.
        if (std::abs(vertices[i].normal.z) > 0.5f) vertices[i].normal = -sign * normal;
    }
    mesh->mark_changed();
}
