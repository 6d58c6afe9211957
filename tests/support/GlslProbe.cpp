/*
 * Evaluates a shader expression for many inputs in one draw. run() wraps the caller's source and
 * expression in a fragment shader, puts the inputs in a float texture two rows high, draws into a
 * float target one pixel high and reads that row back. Pixel i holds the result of case i. A
 * failure gives nullopt with the reason in error(), and each run() first clears the last one, so
 * the window's own error must be read before.
 */
#include "support/GlslProbe.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/Window.h"
#include "engine/render/FullScreenTriangle.h"
#include "engine/render/ShaderProgram.h"

namespace {

// The line directive restarts the numbering, so the driver's messages count lines from the start
// of the caller's source.
constexpr std::string_view PRELUDE = R"(
uniform highp sampler2D u_probe_cases;
layout(location = 0) out vec4 probe_result;
#line 1
)";

// Row 0 of the case texture holds each case's `a`, row 1 its `b`.
constexpr std::string_view MAIN = R"(
void main() {
    ivec2 at = ivec2(int(gl_FragCoord.x), 0);
    vec4 a = texelFetch(u_probe_cases, at, 0);
    vec4 b = texelFetch(u_probe_cases, at + ivec2(0, 1), 0);
    probe_result = probe_expression(a, b);
}
)";

// The program must already be in use, since glUniform calls act on the current one. The type is
// asked of the program, so one vec4 can serve for each supported type.
bool set_uniform(const ShaderProgram& program, const GlslProbe::Uniform& uniform,
                 std::string& error) {
    const GLint location = program.uniform_location(uniform.first.c_str());
    const char* name = uniform.first.c_str();
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(program.id(), 1, &name, &index);
    // A uniform that is declared but does not affect the output may be removed by the GLSL
    // compiler, and then ends here just like a misspelt name.
    if (location < 0 || index == GL_INVALID_INDEX) {
        error = "no active uniform " + uniform.first;
        return false;
    }
    GLint type = 0;
    glGetActiveUniformsiv(program.id(), 1, &index, GL_UNIFORM_TYPE, &type);
    const glm::vec4& value = uniform.second;
    switch (type) {
        case GL_FLOAT:
            glUniform1f(location, value.x);
            return true;
        case GL_FLOAT_VEC2:
            glUniform2fv(location, 1, glm::value_ptr(value));
            return true;
        case GL_FLOAT_VEC3:
            glUniform3fv(location, 1, glm::value_ptr(value));
            return true;
        case GL_FLOAT_VEC4:
            glUniform4fv(location, 1, glm::value_ptr(value));
            return true;
        case GL_INT:
        case GL_BOOL:
            // The cast drops the fraction: 2.9 sets 2, and 0.5 sets a bool to false.
            glUniform1i(location, static_cast<GLint>(value.x));
            return true;
        default:
            error = "uniform " + uniform.first + " is of a type the probe cannot set";
            return false;
    }
}

}  // namespace

GlslProbe::GlslProbe(bool gles) {
    WindowOptions options;
    options.title = "GLSL probe";
    options.size = {16, 16};
    options.resizable = false;
    options.visible = false;
    options.vsync = false;
    options.gles = gles;
    _window = Window::open(options, _error);
}

// Defined here because unique_ptr needs the complete Window type to delete it, and the header only
// declares the class.
GlslProbe::~GlslProbe() = default;

std::optional<std::vector<glm::vec4>> GlslProbe::run(std::string_view source,
                                                     std::string_view expression,
                                                     const std::vector<Case>& cases,
                                                     const std::vector<Uniform>& uniforms) {
    _error.clear();
    if (!_window) {
        _error = "no GL context";
        return std::nullopt;
    }
    // No cases is a success with no results, and the shader is not even compiled.
    if (cases.empty()) return std::vector<glm::vec4>{};
    std::string fragment;
    fragment.append(PRELUDE).append(source);
    fragment.append("\nvec4 probe_expression(vec4 a, vec4 b) { return ")
        .append(expression)
        .append("; }\n")
        .append(MAIN);
    const auto program = ShaderProgram::build(FullScreenTriangle::VERTEX_SOURCE, fragment, _error);
    if (!program) return std::nullopt;
    program->use();
    for (const Uniform& uniform : uniforms) {
        if (!set_uniform(*program, uniform, _error)) return std::nullopt;
    }

    const auto width = static_cast<GLsizei>(cases.size());
    // All the a values come first, then all the b values. With 3 cases, case 1 has its a at 1 and
    // its b at 3 + 1 = 4, which is column 1 of the second row.
    std::vector<glm::vec4> inputs(cases.size() * 2);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        inputs[i] = cases[i].a;
        inputs[cases.size() + i] = cases[i].b;
    }
    GLuint textures[2] = {0, 0};
    glGenTextures(2, textures);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, 2, 0, GL_RGBA, GL_FLOAT, inputs.data());
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and not give back the inputs.
    for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
        glTexParameteri(GL_TEXTURE_2D, filter, GL_NEAREST);
    }
    glUniform1i(program->uniform_location("u_probe_cases"), 0);

    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    // The inputs go back on unit 0, or the shader would sample the texture it draws into.
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    std::optional<std::vector<glm::vec4>> results;
    // Rendering to float textures is optional in ES 3.0, so this can fail on a working context.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glViewport(0, 0, width, 1);
        // Depth testing could drop pixels, and blending would mix results with the target's
        // undefined contents.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        const FullScreenTriangle triangle;
        triangle.draw();
        results.emplace(cases.size());
        glReadPixels(0, 0, width, 1, GL_RGBA, GL_FLOAT, results->data());
    } else {
        _error = "the driver cannot render to a float target";
    }
    // Reached with or without results, so the GL objects are freed either way.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(2, textures);
    return results;
}
