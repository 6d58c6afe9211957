/*
 * Draws one oversized triangle whose corners the vertex shader computes from the vertex index
 * alone.
 */
#include "engine/render/FullScreenTriangle.h"

#include <epoxy/gl.h>

// Indices 0, 1, 2 give clip corners (-1,-1), (3,-1), (-1,3), so the screen square lies inside.
const std::string_view FullScreenTriangle::VERTEX_SOURCE = R"(
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

FullScreenTriangle::FullScreenTriangle() {
    glGenVertexArrays(1, &_vertex_array);
}

FullScreenTriangle::~FullScreenTriangle() {
    glDeleteVertexArrays(1, &_vertex_array);
}

void FullScreenTriangle::draw() const {
    glBindVertexArray(_vertex_array);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}
