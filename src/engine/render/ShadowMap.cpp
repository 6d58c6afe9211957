/*
 * Renders the depth of meshes as one directional light sees them into a texture for shadow
 * comparison. The constructor builds the program, the depth texture and the framebuffer around it;
 * after a failure the framebuffer name is 0, so ready() is false. fit() touches no GL state: it
 * computes the light's matrix, which the caller hands to begin(). Then each draw() adds one mesh
 * surface until end() unbinds the target. begin() uses the program untested, so ready() must hold
 * first.
 */
#include "engine/render/ShadowMap.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/render/GpuMesh.h"
#include "engine/render/ShaderProgram.h"

namespace {

constexpr std::string_view VERTEX_SOURCE = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_view_projection;
uniform mat4 u_model;
void main() { gl_Position = u_view_projection * (u_model * vec4(a_position, 1.0)); }
)";

constexpr std::string_view FRAGMENT_SOURCE = R"(
layout(location = 0) out vec4 frag_color;
void main() { frag_color = vec4(1.0); }
)";

}  // namespace

ShadowMap::ShadowMap(int size) : _size(std::clamp(size, 64, 8192)) {
    _program = ShaderProgram::build(VERTEX_SOURCE, FRAGMENT_SOURCE, _error);
    if (!_program) {
        _error = "cannot build the shadow map's program (" + _error + ")";
        return;
    }
    _model_location = _program->uniform_location("u_model");
    _view_projection_location = _program->uniform_location("u_view_projection");
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _size, _size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode makes a sampler2DShadow lookup return the result of reference <= stored
    // depth instead of the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _texture, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so colour output and reads are switched off; some desktop
    // drivers would otherwise report the framebuffer incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        _error = "cannot render the shadow map: the driver offers no depth target";
        glDeleteFramebuffers(1, &_framebuffer);
        _framebuffer = 0;
    }
}

ShadowMap::~ShadowMap() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_texture) glDeleteTextures(1, &_texture);
}

// The sphere's radius ignores where the camera looks, so the texel size stays constant as it
// turns. With a 90 degree view, aspect 1 and max_distance 10, the half extents are 10 and 10 and
// the radius is sqrt(100 + 100 + 25) = 15.
glm::mat4 ShadowMap::fit(const Transform3D& camera, float fov_y_degrees, float aspect,
                         const glm::vec3& toward_light, float max_distance, int map_size,
                         float reach) {
    const glm::vec3 forward = -glm::normalize(camera.basis[2]);
    const float half_height = max_distance * std::tan(glm::radians(fov_y_degrees) * 0.5f);
    const float half_width = half_height * aspect;
    // The sphere around the view's slice out to max_distance, centred half-way along it.
    const float radius = std::sqrt(half_width * half_width + half_height * half_height +
                                   0.25f * max_distance * max_distance);
    glm::vec3 centre = camera.origin + forward * (max_distance * 0.5f);
    const glm::mat3 light_basis = basis::looking_at(-toward_light);
    // Snap the centre to whole texels in the light's plane.
    const float texel = 2.0f * radius / static_cast<float>(std::max(map_size, 1));
    glm::vec3 local = glm::transpose(light_basis) * centre;
    // With a texel of 0.5, 3.7 becomes 3.5. Depth along z has no texel grid, so it stays
    // unsnapped.
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    centre = light_basis * local;
    const Transform3D eye{light_basis, centre};
    const glm::mat4 view = eye.affine_inverse().to_mat4();
    // The near distance is negative because the eye sits at the sphere's centre: radius 15 and
    // reach 100 give -115 to 15.
    const glm::mat4 projection =
        glm::ortho(-radius, radius, -radius, radius, -radius - reach, radius);
    return projection * view;
}

void ShadowMap::begin(const glm::mat4& light_view_projection) {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, _size, _size);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Depth writes must be on before the clear, since glClear obeys the depth mask.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides cast: thin or open meshes still throw a shadow.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The offset pushes stored depths away from the light, more on steep slopes, so that lit
    // surfaces do not shadow themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    _program->use();
    glUniformMatrix4fv(_view_projection_location, 1, GL_FALSE,
                       glm::value_ptr(light_view_projection));
}

// Writes to the program that begin() made current, so no other program may be bound in between.
void ShadowMap::draw(const GpuMesh& mesh, std::size_t surface, const glm::mat4& model) const {
    glUniformMatrix4fv(_model_location, 1, GL_FALSE, glm::value_ptr(model));
    mesh.draw(surface);
}

// The viewport, culling and blending stay as begin() set them; the next pass must set its own.
void ShadowMap::end() const {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
