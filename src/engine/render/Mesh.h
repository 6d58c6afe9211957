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

// Triangle geometry in surfaces, each with its own material. CPU-side; the renderer
// uploads a surface on first draw and keeps its handle here.
class Mesh : public Resource {
public:
    struct Surface {
        std::vector<Vertex> vertices;
        std::vector<std::uint32_t> indices;
        std::shared_ptr<Material> material;
        mutable std::uint32_t gpu_handle = 0;
    };

    Mesh() = default;
    explicit Mesh(Surface surface) { surfaces.push_back(std::move(surface)); }

    std::vector<Surface> surfaces;

    // The box around every vertex; empty (size 0) for a mesh without vertices.
    AABB aabb() const;
};
