/*
 * Draws a Canvas with OpenGL: the vertices go into one buffer, and each batch becomes one indexed
 * draw call with the program of its kind or of its custom material. The tree overload of draw()
 * fills the canvas and passes it to the canvas overload, which uploads the vertices, then the
 * glyph atlas, then walks the batches in order, since without a depth test later quads cover
 * earlier ones. Gpu owns the GL objects and caches textures and material programs, so the context
 * must be current from construction to destruction.
 */
#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/SceneTree.h"
#include "engine/render/GpuCache.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasMaterial.h"

namespace {

// Shared by the built-in programs and the custom materials. Positions count from the top left, so
// y is flipped for GL: in a frame 800 wide and 600 high, (200, 150) becomes (-0.5, 0.5).
constexpr std::string_view VERTEX_SOURCE = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_color2;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in vec4 a_inner;
uniform vec2 u_frame_size;
out vec2 v_local;
out vec4 v_color;
out vec4 v_color2;
out vec4 v_shape;
out vec4 v_inner;
void main() {
    vec2 ndc = a_position / u_frame_size * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    v_local = a_local;
    v_color = a_color;
    v_color2 = a_color2;
    v_shape = a_shape;
    v_inner = a_inner;
}
)";

// Built once per kind of quad, with KIND defined as Canvas::Kind.
constexpr std::string_view FRAGMENT_SOURCE = R"(
in vec2 v_local;
in vec4 v_color;
in vec4 v_color2;
in vec4 v_shape;
in vec4 v_inner;
uniform sampler2D u_texture;
uniform sampler2D u_atlas;
out vec4 frag_color;

// Signed distance from p to a box of half size h with corners rounded by r.
float rounded_box(vec2 p, vec2 h, float r) {
    vec2 q = abs(p) - h + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    vec4 color = v_color;
#if KIND == 1
    color *= texture(u_texture, v_local);
#elif KIND == 2
    color.a *= texture(u_atlas, v_local / vec2(textureSize(u_atlas, 0))).r;
#elif KIND == 3
    float outer = clamp(0.5 - rounded_box(v_local, v_shape.xy, v_shape.z), 0.0, 1.0);
    if (v_color2.a > 0.0) {
        float inside = clamp(0.5 - rounded_box(v_local - v_inner.xy, v_inner.zw, v_shape.w),
                             0.0, 1.0);
        color = mix(v_color2, v_color, inside);
    }
    color.a *= outer;
#elif KIND == 4
    float d = rounded_box(v_local, v_shape.xy, v_shape.z);
    color.a *= 1.0 - smoothstep(-0.25 * v_shape.w, v_shape.w, d);
#endif
    frag_color = color;
}
)";

// A custom material's program: its own function, tinted by the quad's colour.
constexpr std::string_view MATERIAL_PREFIX = R"(
in vec2 v_local;
in vec4 v_color;
uniform float TIME;
out vec4 frag_color;
)";
// The material's source goes between the two parts and must define canvas_fragment, taking the
// quad's local position; it can read TIME, which the prefix declares.
constexpr std::string_view MATERIAL_SUFFIX = R"(
void main() {
    frag_color = canvas_fragment(v_local) * v_color;
}
)";

// A texture as the UI uses it: its bytes are display colours, taken as they are.
class UiTexture {
public:
    // Binds the new texture to whichever unit is active. draw() selects unit 0 before it asks the
    // cache, so a first upload does not displace the atlas on unit 1.
    explicit UiTexture(const Texture& texture) {
        glGenTextures(1, &_id);
        glBindTexture(GL_TEXTURE_2D, _id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL reads width * height * 4 bytes whatever the array holds, so the size must match: 2x2
        // needs 16. Otherwise one white pixel stands in, and the quad shows its plain colour.
        const bool valid = texture.width() > 0 && texture.height() > 0 &&
                           texture.rgba().size() ==
                               static_cast<std::size_t>(texture.width()) * texture.height() * 4;
        static constexpr std::uint8_t WHITE[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, valid ? texture.width() : 1,
                     valid ? texture.height() : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     valid ? texture.rgba().data() : WHITE);
        const GLint wrap = texture.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // A mipmap filter on a texture without its levels makes it incomplete and it would not
        // sample properly, so the filter and the generation below hang on the same flag.
        const bool mipmaps = valid && texture.mipmaps;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    }
    ~UiTexture() { glDeleteTextures(1, &_id); }
    UiTexture(const UiTexture&) = delete;
    UiTexture& operator=(const UiTexture&) = delete;
    GLuint id() const { return _id; }

private:
    GLuint _id = 0;
};

class MaterialProgram {
public:
    // A failed build still gives an object, with a null program and the reason in error; draw()
    // skips the batches that use it.
    explicit MaterialProgram(const CanvasMaterial& material) {
        const std::string fragment =
            std::string(MATERIAL_PREFIX) + material.source() + std::string(MATERIAL_SUFFIX);
        program = ShaderProgram::build(VERTEX_SOURCE, fragment, error);
    }
    std::unique_ptr<ShaderProgram> program;
    std::string error;  // when it does not build
};

}  // namespace

struct UiRenderer::Gpu {
    // One program per kind of quad but MATERIAL.
    std::array<std::unique_ptr<ShaderProgram>, Canvas::MATERIAL> programs;
    GLuint vertex_array = 0;
    GLuint vertex_buffer = 0;
    GLuint index_buffer = 0;
    std::size_t vertex_capacity = 0;  // bytes
    // Quads the index buffer covers. The index pattern is the same for any canvas, so it is
    // rewritten only to grow.
    std::size_t index_quads = 0;
    GLuint atlas = 0;
    std::uint64_t atlas_revision = 0;
    GLuint white = 0;
    GpuCache<Texture, UiTexture> textures;
    GpuCache<CanvasMaterial, MaterialProgram> materials;

    ~Gpu() {
        textures.clear();
        materials.clear();
        glDeleteTextures(1, &atlas);
        glDeleteTextures(1, &white);
        glDeleteBuffers(1, &vertex_buffer);
        glDeleteBuffers(1, &index_buffer);
        glDeleteVertexArrays(1, &vertex_array);
    }

    void set_up_vertex_array() {
        glGenVertexArrays(1, &vertex_array);
        glGenBuffers(1, &vertex_buffer);
        glGenBuffers(1, &index_buffer);
        // The vertex array records the attributes and the index buffer, but not the
        // GL_ARRAY_BUFFER binding, which is why upload() binds the vertex buffer again itself.
        glBindVertexArray(vertex_array);
        glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
        using Vertex = Canvas::Vertex;
        const auto attribute = [](GLuint location, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offset));
        };
        // Locations and sizes must agree with the layout lines of VERTEX_SOURCE; a new vertex
        // field needs an entry in both places.
        attribute(0, 2, offsetof(Vertex, position));
        attribute(1, 2, offsetof(Vertex, local));
        attribute(2, 4, offsetof(Vertex, color));
        attribute(3, 4, offsetof(Vertex, color2));
        attribute(4, 4, offsetof(Vertex, shape));
        attribute(5, 4, offsetof(Vertex, inner));
        glBindVertexArray(0);
    }

    void upload(const Canvas& canvas) {
        const std::vector<Canvas::Vertex>& vertices = canvas.vertices();
        const std::size_t bytes = vertices.size() * sizeof(Canvas::Vertex);
        glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
        if (bytes > vertex_capacity) {
            // At least doubles, so a slowly growing UI does not reallocate each frame: from 1000
            // bytes, a need of 1100 gives 2000. The null data only reserves room, which the call
            // below fills from the front.
            vertex_capacity = std::max(bytes, vertex_capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_capacity), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
        const std::size_t quads = canvas.quad_count();
        if (quads <= index_quads) return;
        index_quads = std::max(quads, index_quads * 2);
        std::vector<std::uint32_t> indices;
        indices.reserve(index_quads * 6);
        for (std::uint32_t quad = 0; quad < index_quads; ++quad) {
            const std::uint32_t first = quad * 4;
            // Two triangles that share the diagonal from corner 0 to 2, so a quad's four vertices
            // must go round its edge in order. Quad 1 starts at vertex 4 and gives 4, 5, 6, 4, 6,
            // 7.
            for (const std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(first + corner);
        }
        // The index buffer binding belongs to the vertex array, so binding the array is what makes
        // the right buffer the target here.
        glBindVertexArray(vertex_array);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    void upload_atlas(const GlyphAtlas& atlas_image) {
        // An unchanged revision means the texture already holds these glyphs. Otherwise the whole
        // image is sent, with its storage specified anew, so the atlas may also change size.
        if (atlas_image.revision() == atlas_revision) return;
        atlas_revision = atlas_image.revision();
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, atlas);
        // Rows of one-byte pixels follow each other without padding. Under GL's default alignment
        // of 4, rows 510 wide would be read as 512 and the glyphs would come out slanted.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_image.width(), atlas_image.height(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas_image.pixels().data());
    }
};

UiRenderer::UiRenderer() : _gpu(std::make_unique<Gpu>()) {
    for (int kind = 0; kind < Canvas::MATERIAL; ++kind) {
        // KIND selects the shader's branch at compile time; kind 0 matches none and keeps the
        // plain colour. In kind 3 a distance of -0.5 from the edge gives coverage 1 and +0.5 gives
        // 0, so an edge fades over one pixel.
        const std::string fragment =
            "#define KIND " + std::to_string(kind) + "\n" + std::string(FRAGMENT_SOURCE);
        auto& program = _gpu->programs[kind];
        program = ShaderProgram::build(VERTEX_SOURCE, fragment, _error);
        if (!program) {
            _error = "cannot build the UI's program (" + _error + ")";
            break;
        }
        // glUniform1i acts on the program in use. The sampler units stay with the program, so they
        // are set once here: 0 for the batch's texture, 1 for the atlas.
        program->use();
        glUniform1i(program->uniform_location("u_texture"), 0);
        glUniform1i(program->uniform_location("u_atlas"), 1);
    }
    glUseProgram(0);
    _gpu->set_up_vertex_array();
    glGenTextures(1, &_gpu->atlas);
    glBindTexture(GL_TEXTURE_2D, _gpu->atlas);
    // GL's default minifying filter expects mipmaps, which the atlas does not have. Its image
    // comes with the first upload_atlas().
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Bound for a batch without a texture; multiplying by white leaves the quad's colour as it is.
    static constexpr std::uint8_t WHITE[4] = {255, 255, 255, 255};
    glGenTextures(1, &_gpu->white);
    glBindTexture(GL_TEXTURE_2D, _gpu->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, WHITE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

UiRenderer::~UiRenderer() = default;

bool UiRenderer::ready() const {
    // The constructor builds the kinds in order and stops at the first failure, so the last one
    // being there means that all are.
    return _gpu->programs.back() != nullptr;
}

void UiRenderer::draw(SceneTree& tree, glm::ivec2 size) {
    _canvas.begin(glm::vec2(size));
    // The canvas works on _atlas, so it is filled before the atlas is uploaded; the other way
    // round, glyphs new to this frame would be missing from the texture.
    _canvas.draw_tree(tree.root());
    draw(_canvas, size, static_cast<float>(tree.clock().now()));
}

void UiRenderer::draw(const Canvas& canvas, glm::ivec2 size, float time) {
    // Set ahead of the early return, so a frame that draws nothing reports 0 draw calls rather
    // than the last frame's count.
    _stats = {0, canvas.quad_count()};
    _gpu->textures.collect();
    _gpu->materials.collect();
    if (!ready() || canvas.quad_count() == 0) return;
    _gpu->upload(canvas);
    _gpu->upload_atlas(_atlas);

    glEnable(GL_BLEND);
    // Alpha has factors of its own so that coverage adds up: 0.5 over an opaque pixel gives 0.5 +
    // 1 * 0.5 = 1, where the colour factors would leave 0.75 and a see-through frame.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    // Flipping y also reverses the winding, so culling could drop the quads.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(_gpu->vertex_array);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _gpu->atlas);
    const ShaderProgram* bound = nullptr;
    for (const Canvas::Batch& batch : canvas.batches()) {
        if (batch.quad_count == 0) continue;
        const ShaderProgram* program = _gpu->programs[batch.kind].get();
        if (batch.material) {
            const MaterialProgram& material = _gpu->materials.get(batch.material);
            program = material.program.get();
            if (!program && _failure.empty()) {
                _failure = "cannot build a UI material's program (" + material.error + ")";
            }
        }
        if (!program) continue;
        if (program != bound) {
            program->use();
            // A uniform belongs to its program, so each switch sets the frame size, which may have
            // changed since the program was last used.
            glUniform2f(program->uniform_location("u_frame_size"), static_cast<float>(size.x),
                        static_cast<float>(size.y));
            bound = program;
        }
        if (batch.material) {
            glUniform1f(program->uniform_location("TIME"), time);
            for (const CanvasMaterial::Parameter& parameter : batch.material->parameters()) {
                const GLint location = program->uniform_location(parameter.name.c_str());
                // One component goes to a float and any other count to a vec4; the material must
                // declare the uniform with the matching type, as GL refuses a mismatch.
                if (parameter.components == 1) {
                    glUniform1f(location, parameter.value.x);
                } else {
                    glUniform4f(location, parameter.value.x, parameter.value.y, parameter.value.z,
                                parameter.value.w);
                }
            }
            bound = nullptr;  // the next batch sets its uniforms again
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D,
                      batch.texture ? _gpu->textures.get(batch.texture).id() : _gpu->white);
        // The last argument is a byte offset into the index buffer: a batch from quad 10 starts at
        // 10 * 6 * 4 = 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quad_count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(batch.first_quad * 6 * sizeof(std::uint32_t)));
        ++_stats.draw_calls;
    }
    // Depth test, culling and scissor stay off, so whatever draws next must enable what it needs.
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
}
