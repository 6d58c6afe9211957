/*
 * Bakes a sky's GLSL into a cube map and then draws the sky by looking that map up. prepare()
 * decides whether a bake is due, and _bake() compiles the code, renders six faces and, where half
 * floats worked, hands them to _repack_shared_exponent() to shrink. set_view() only stores the
 * frame's matrix and fog, which bind_lookup() uploads for draw() or for another program built on
 * the same shader sources. A frame therefore calls prepare(), set_view() and then draw() or
 * bind_lookup(). A GL context must be current throughout, including in the destructor.
 */
#include "engine/render/SkyRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "engine/render/ColorSpace.h"
#include "engine/render/FullScreenTriangle.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Sky.h"

namespace {

constexpr std::string_view BACKGROUND_SOURCE = R"(
in vec4 v_far_point;
layout(location = 0) out vec4 frag_color;
void main() {
    frag_color = vec4(sky_behind(v_far_point), 1.0);
}
)";

constexpr std::string_view BAKE_PRELUDE = R"(
in vec2 v_uv;
uniform mat3 u_face;
layout(location = 0) out vec4 frag_color;
)";

// The face coordinates run from -1 to 1 around the centre: v_uv (0.5, 0.5) on the first face gives
// (0, 0, 1), which u_face turns into +X. Negative colours are cut to 0, but values above 1 pass
// through.
constexpr std::string_view BAKE_MAIN = R"(
void main() {
    vec3 direction = normalize(u_face * vec3(v_uv * 2.0 - 1.0, 1.0));
    frag_color = vec4(max(sky(direction), 0.0), 1.0);
}
)";

// For each cube face in GL's order (+X, −X, +Y, −Y, +Z, −Z): the world directions of
// the texel axes s and t and of the face's centre, so that texel (s, t) looks along
// s·X + t·Y + Z.
const glm::mat3 FACES[6] = {
    {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
};

}  // namespace

// The view direction is affine over the screen in homogeneous form: it is found at
// the three corners and interpolated, leaving each pixel one divide and the lookup
// (which needs no unit vector).
const std::string_view SkyRenderer::VERTEX_SOURCE = R"(
uniform mat4 u_inverse_view_projection;
out vec2 v_uv;
out vec4 v_far_point;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
    v_far_point = u_inverse_view_projection * gl_Position;
}
)";

// The divide by w happens per pixel, after interpolation, because the quotient itself does not
// vary linearly across the screen.
const std::string_view SkyRenderer::LOOKUP_SOURCE = R"(
uniform samplerCube u_sky;
uniform vec3 u_fog_color;
uniform float u_fog_amount;
vec3 sky_behind(vec4 far_point) {
    return mix(texture(u_sky, far_point.xyz / far_point.w).rgb, u_fog_color, u_fog_amount);
}
)";

// The lookup source goes first because the background's main() calls its sky_behind(). On failure
// _background stays null and prepare() refuses every sky.
SkyRenderer::SkyRenderer(const FullScreenTriangle& triangle) : _triangle(triangle) {
    _background = ShaderProgram::build(
        VERTEX_SOURCE, std::string(LOOKUP_SOURCE).append(BACKGROUND_SOURCE), _error);
}

SkyRenderer::~SkyRenderer() {
    release();
}

// Clearing _baked_id makes the next prepare() bake again even for the same sky. _failed_id is
// kept, so a sky that did not compile is not retried.
void SkyRenderer::release() {
    if (_cubemap) glDeleteTextures(1, &_cubemap);
    _cubemap = 0;
    _baked_id = 0;
}

bool SkyRenderer::_bake(const Sky& sky) {
    std::string bake_source;
    // The #line directive makes the driver's messages count lines from the start of the sky's own
    // code.
    bake_source.append(BAKE_PRELUDE).append("#line 1\n").append(sky.code()).append(BAKE_MAIN);
    const auto program =
        ShaderProgram::build(FullScreenTriangle::VERTEX_SOURCE, bake_source, _error);
    // The old cube map is released only after the new code has built, so a failed bake leaves the
    // previous map and its id intact.
    if (!program) return false;
    release();
    const int size = std::clamp(sky.cubemap_size, 16, 4096);
    GLint previous_framebuffer = 0;
    // The caller's framebuffer and viewport are saved here and restored at the end. Depth test,
    // blending, culling and the current program are not.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_framebuffer);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    glGenTextures(1, &_cubemap);
    glBindTexture(GL_TEXTURE_CUBE_MAP, _cubemap);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Half floats keep a bright core above 1; drivers that cannot render them get RGBA8.
    bool half_floats = false;
    // Each pass redefines all six faces in one format and tests whether the first can be rendered
    // to; the second format is tried only if the first is refused.
    for (const GLenum format : {GL_RGBA16F, GL_RGBA8}) {
        half_floats = format == GL_RGBA16F;
        const GLenum type = format == GL_RGBA16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
        for (int face = 0; face < 6; ++face) {
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, format, size, size, 0, GL_RGBA,
                         type, nullptr);
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                               _cubemap, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) break;
    }
    // A refused format may leave errors queued. They are drained here because
    // _repack_shared_exponent() takes any pending error for a failed read.
    while (glGetError() != GL_NO_ERROR) {
    }

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, size, size);
    program->use();
    const int face_location = program->uniform_location("u_face");
    for (int face = 0; face < 6; ++face) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                               GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, _cubemap, 0);
        glUniformMatrix3fv(face_location, 1, GL_FALSE, glm::value_ptr(FACES[face]));
        _triangle.draw();
    }
    // The repack reads through the framebuffer bound here, so it must run before that is deleted.
    // It may also replace _cubemap, hence the fresh bind below.
    if (half_floats) _repack_shared_exponent(size);
    glBindTexture(GL_TEXTURE_CUBE_MAP, _cubemap);
    // The map has one level only, and the default minifying filter expects mipmaps, which would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
    }
    // ES 3.00 filters across face edges by itself and has no such switch.
    if (epoxy_is_desktop_gl()) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glDeleteFramebuffers(1, &framebuffer);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    _baked_id = sky.resource_id();
    // Stores the size as requested, not as clamped: a request of 8 bakes at 16, yet prepare()
    // compares 8 with 8 and does not bake again.
    _baked_size = sky.cubemap_size;
    return true;
}

void SkyRenderer::_repack_shared_exponent(int size) {
    // Read face by face from the bound framebuffer into a new cube map; a driver that
    // cannot read half floats back keeps them.
    std::vector<float> rgba(static_cast<std::size_t>(size) * size * 4);
    std::vector<std::uint32_t> packed(static_cast<std::size_t>(size) * size);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GLuint repacked = 0;
    glGenTextures(1, &repacked);
    glBindTexture(GL_TEXTURE_CUBE_MAP, repacked);
    for (int face = 0; face < 6; ++face) {
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, _cubemap, 0);
        glReadPixels(0, 0, size, size, GL_RGBA, GL_FLOAT, rgba.data());
        // Nothing has been swapped yet, so dropping the new map leaves _cubemap valid in its
        // half-float form.
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &repacked);
            return;
        }
        for (std::size_t texel = 0; texel < packed.size(); ++texel) {
            const float* color = &rgba[texel * 4];
            packed[texel] = color_space::pack_rgb9e5({color[0], color[1], color[2]});
        }
        // RGB9_E5 cannot be relied on as a render target, so the texels are packed on the CPU and
        // uploaded.
        glTexImage2D(target, 0, GL_RGB9_E5, size, size, 0, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV,
                     packed.data());
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0,
                           0);
    glDeleteTextures(1, &_cubemap);
    _cubemap = repacked;
}

// A failure is remembered by id alone, so changing the size of a failed sky does not retry it, and
// only the latest failure is kept.
bool SkyRenderer::prepare(const Sky& sky) {
    if (!_background || sky.resource_id() == _failed_id) return false;
    if (sky.resource_id() == _baked_id && sky.cubemap_size == _baked_size) return true;
    if (_bake(sky)) return true;
    _failed_id = sky.resource_id();
    return false;
}

void SkyRenderer::set_view(const glm::mat4& inverse_view_projection, const glm::vec3& fog_color,
                           float fog_amount) {
    _inverse_view_projection = inverse_view_projection;
    _fog_color = fog_color;
    _fog_amount = fog_amount;
}

// Locations are looked up on each call because the program may differ from call to call. Unit 0 is
// made active again for code that binds textures without choosing a unit.
void SkyRenderer::bind_lookup(const ShaderProgram& program) const {
    program.use();
    glUniformMatrix4fv(program.uniform_location("u_inverse_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(_inverse_view_projection));
    glUniform3fv(program.uniform_location("u_fog_color"), 1, glm::value_ptr(_fog_color));
    glUniform1f(program.uniform_location("u_fog_amount"), _fog_amount);
    glUniform1i(program.uniform_location("u_sky"), LOOKUP_UNIT);
    glActiveTexture(GL_TEXTURE0 + LOOKUP_UNIT);
    glBindTexture(GL_TEXTURE_CUBE_MAP, _cubemap);
    glActiveTexture(GL_TEXTURE0);
}

void SkyRenderer::draw() const {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The sky is scaled by one minus the target's alpha and added: over alpha 0.25 it contributes
    // 75 percent. The colour already there is added whole, so it must be premultiplied by its
    // alpha. The target's alpha is unchanged.
    glBlendFuncSeparate(GL_ONE_MINUS_DST_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    bind_lookup(*_background);
    _triangle.draw();
    glDisable(GL_BLEND);
}
