/*
 * Turns a mesh's surfaces into GL vertex arrays and buffers and draws them one at a time. The
 * constructor uploads the surfaces in order, so an index into the mesh's surfaces also picks the
 * matching entry here. A surface that cannot be drawn keeps its place with a count of zero, which
 * draw skips.
 */
#include "engine/render/GpuMesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/Mesh.h"

namespace {

// A surface whose indices point past its vertices would read outside the buffer.
bool indices_valid(const Mesh::Surface& surface) {
    const std::size_t vertex_count = surface.vertices.size();
    return std::all_of(surface.indices.begin(), surface.indices.end(),
                       [&](std::uint32_t index) { return index < vertex_count; });
}

// Centres the sphere on the middle of the vertices' box, then takes the farthest vertex as radius:
// x from 0 to 4 alone gives centre 2, radius 2. It reads the first vertex unchecked, so the caller
// must rule out an empty surface.
void enclose(const Mesh::Surface& source, GpuMesh::Surface& surface) {
    glm::vec3 low = source.vertices.front().position;
    glm::vec3 high = low;
    for (const Vertex& vertex : source.vertices) {
        low = glm::min(low, vertex.position);
        high = glm::max(high, vertex.position);
    }
    surface.center = (low + high) * 0.5f;
    float radius_squared = 0.0f;
    for (const Vertex& vertex : source.vertices) {
        const glm::vec3 offset = vertex.position - surface.center;
        radius_squared = std::max(radius_squared, glm::dot(offset, offset));
    }
    surface.radius = std::sqrt(radius_squared);
}

GpuMesh::Surface upload(const Mesh::Surface& source) {
    GpuMesh::Surface surface;
    if (source.vertices.empty() || !indices_valid(source)) return surface;
    enclose(source, surface);
    // The vertex array is bound first because it records the attribute pointers and the index
    // buffer binding made below.
    glGenVertexArrays(1, &surface.vertex_array);
    glBindVertexArray(surface.vertex_array);
    glGenBuffers(1, &surface.vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, surface.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(source.vertices.size() * sizeof(Vertex)),
                 source.vertices.data(), GL_STATIC_DRAW);
    // The pointer captures whichever buffer is bound to GL_ARRAY_BUFFER at the call. The offset is
    // in bytes from the start of a Vertex.
    const auto attribute = [](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(Vertex, position));
    attribute(1, 3, offsetof(Vertex, normal));
    attribute(2, 2, offsetof(Vertex, uv));
    if (source.indices.empty()) {
        // Rounds down to whole triangles: 7 vertices give 7 / 3 * 3 = 6, and fewer than three give
        // 0.
        surface.count = static_cast<std::int32_t>(source.vertices.size() / 3 * 3);
    } else {
        glGenBuffers(1, &surface.index_buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, surface.index_buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(source.indices.size() * sizeof(std::uint32_t)),
                     source.indices.data(), GL_STATIC_DRAW);
        surface.count = static_cast<std::int32_t>(source.indices.size() / 3 * 3);
    }
    // Unbound so that a later index buffer binding does not change this vertex array.
    glBindVertexArray(0);
    return surface;
}

}  // namespace

GpuMesh::GpuMesh(const Mesh& mesh) {
    _surfaces.reserve(mesh.surfaces.size());
    for (const Mesh::Surface& surface : mesh.surfaces)
        _surfaces.push_back(upload(surface));
}

GpuMesh::~GpuMesh() {
    for (const Surface& surface : _surfaces) {
        if (surface.index_buffer) glDeleteBuffers(1, &surface.index_buffer);
        if (surface.vertex_buffer) glDeleteBuffers(1, &surface.vertex_buffer);
        if (surface.vertex_array) glDeleteVertexArrays(1, &surface.vertex_array);
    }
}

void GpuMesh::draw(std::size_t index) const {
    if (index >= _surfaces.size()) return;
    const Surface& surface = _surfaces[index];
    if (surface.count == 0) return;
    glBindVertexArray(surface.vertex_array);
    if (surface.index_buffer) {
        glDrawElements(GL_TRIANGLES, surface.count, GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, surface.count);
    }
}
