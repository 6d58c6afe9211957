/*
 * Builds a box and a sphere as single-surface meshes, filling the vertices first and then the
 * triangle indices that refer to them. Both wind their triangles counter-clockwise as seen from
 * outside, and each call makes a new mesh, so a caller who wants to share one keeps the pointer.
 */
#include "game/BasicMeshes.h"

#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace basic_meshes {

std::shared_ptr<Mesh> box(const glm::vec3& size, std::shared_ptr<Material> material) {
    Mesh::Surface surface;
    const glm::vec3 half = size * 0.5f;
    // Each face: its normal and two in-plane axes (u × v = normal, counter-clockwise).
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& face : faces) {
        const glm::vec3 n = face[0], u = face[1], v = face[2];
        const auto base = static_cast<std::uint32_t>(surface.vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // Each face gets four corners of its own, 24 in all, since a shared corner could carry
        // just one normal and the edges would shade as if round. For size (2, 4, 6) the +X face's
        // first corner is (1, -1, 1) times half (1, 2, 3), so (1, -2, 3).
        for (const glm::vec2& c : corners) {
            Vertex vertex;
            vertex.position = (n + u * c.x + v * c.y) * half;
            vertex.normal = n;
            vertex.uv = (c + 1.0f) * 0.5f;
            surface.vertices.push_back(vertex);
        }
        for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) surface.indices.push_back(base + i);
    }
    surface.material = std::move(material);
    return std::make_shared<Mesh>(std::move(surface));
}

std::shared_ptr<Mesh> sphere(float radius, int radial_segments, int rings,
                             std::shared_ptr<Material> material) {
    Mesh::Surface surface;
    constexpr float PI = 3.14159265358979f;
    for (int ring = 0; ring <= rings; ++ring) {
        const float v = static_cast<float>(ring) / static_cast<float>(rings);
        const float polar = v * PI;
        // The last column repeats the first one's place with u = 1; without it the texture would
        // run backward across the seam.
        for (int segment = 0; segment <= radial_segments; ++segment) {
            const float u = static_cast<float>(segment) / static_cast<float>(radial_segments);
            const float azimuth = u * 2.0f * PI;
            const glm::vec3 n(std::sin(polar) * std::sin(azimuth), std::cos(polar),
                              std::sin(polar) * std::cos(azimuth));
            surface.vertices.push_back({n * radius, n, {u, v}});
        }
    }
    const auto row = static_cast<std::uint32_t>(radial_segments + 1);
    for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(rings); ++ring) {
        for (std::uint32_t segment = 0; segment < static_cast<std::uint32_t>(radial_segments); ++segment) {
            // With 4 segments a row holds 5 vertices, so ring 1, segment 2 gives a = 7, b = 12 and
            // the triangles 7, 12, 8 and 8, 12, 13.
            const std::uint32_t a = ring * row + segment, b = a + row;
            for (const std::uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) surface.indices.push_back(i);
        }
    }
    surface.material = std::move(material);
    return std::make_shared<Mesh>(std::move(surface));
}

}  // namespace basic_meshes
