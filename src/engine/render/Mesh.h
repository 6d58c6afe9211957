#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Resource.h"

class Material;

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

struct AABB {
    glm::vec3 position{0.0f};  // the minimum corner
    glm::vec3 size{0.0f};

    glm::vec3 end() const { return position + size; }
    glm::vec3 center() const { return position + size * 0.5f; }
    AABB merged(const AABB& other) const;
};

// Triangle geometry in surfaces, each with its own material; triangles are
// counter-clockwise seen from the front. CPU-side: the renderer uploads it on first
// draw, and again after `mark_changed`.
class Mesh : public Resource {
public:
    struct Surface {
        std::vector<Vertex> vertices;
        std::vector<std::uint32_t> indices;
        std::shared_ptr<Material> material;
    };

    Mesh() = default;
    explicit Mesh(Surface surface) { surfaces.push_back(std::move(surface)); }
    Mesh(const Mesh&) = default;
    Mesh(Mesh&&) = default;
    // Taking another mesh's surfaces is an edit: the renderer uploads them again.
    Mesh& operator=(const Mesh& other);
    Mesh& operator=(Mesh&& other);

    std::vector<Surface> surfaces;

    // The box around every vertex; empty (size 0) for a mesh without vertices.
    AABB aabb() const;

    // Call after editing the surfaces of a mesh that has been drawn.
    void mark_changed() { ++_revision; }
    std::uint64_t revision() const { return _revision; }

private:
    std::uint64_t _revision = 0;
};
