#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

class Mesh;

// The GL buffers of one mesh, one vertex array per surface. Needs the context current
// when made and destroyed.
class GpuMesh {
public:
    struct Surface {
        std::uint32_t vertex_array = 0;
        std::uint32_t vertex_buffer = 0;
        std::uint32_t index_buffer = 0;  // 0: draw the vertices in order
        std::int32_t count = 0;          // 0: nothing to draw (empty or broken surface)
        // The sphere around the surface's vertices, in the mesh's space.
        glm::vec3 center{0.0f};
        float radius = 0.0f;
    };

    explicit GpuMesh(const Mesh& mesh);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    const std::vector<Surface>& surfaces() const { return _surfaces; }
    void draw(std::size_t surface) const;

private:
    std::vector<Surface> _surfaces;
};
