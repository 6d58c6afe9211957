/*
 * Compiles a vertex and a fragment source, links them and wraps the program in an object that
 * deletes it at the end. build puts the header for desktop GL or GLES before each source and stops
 * at the first stage that fails, returning null with a one-line error taken from the driver's log.
 * Shader and program objects are released on the failing paths too. A GL context must be current
 * throughout.
 */
#include "engine/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>

namespace {

// #version has to come before any other code, so the sources passed to build must not carry their
// own.
constexpr std::string_view DESKTOP_HEADER = "#version 330 core\n";
// GLES fragment shaders have no default precision for floats or shadow samplers, so it is set here
// for all sources.
constexpr std::string_view ES_HEADER =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2DShadow;\n";

std::string info_log(GLuint object, bool is_program) {
    GLint length = 0;
    if (is_program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The reported length counts the closing null, and can be 0 when there is no log; at least one
    // byte is kept.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (is_program) {
        glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    // Drops the closing null along with trailing line breaks.
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

// The driver's first complaint, so a failure reads as one line: the first line that
// says "error", else the first that says anything.
std::string first_error_line(const std::string& log) {
    std::string first;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        // The last line may lack a line break; start then moves past the end and the loop stops.
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty()) continue;
        // The search runs on a lower-case copy, so "ERROR" matches too while the line is returned
        // as the driver wrote it.
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("error") != std::string::npos) return line;
        if (first.empty()) first = line;
    }
    return first.empty() ? "no log from the driver" : first;
}

// Returns the shader, which the caller must delete, or 0 with the error filled in.
GLuint compile(GLenum stage, std::string_view source, std::string& error) {
    const std::string_view header = ShaderProgram::header();
    const char* parts[2] = {header.data(), source.data()};
    // Explicit lengths are passed because a string_view need not end in a null.
    const GLint lengths[2] = {static_cast<GLint>(header.size()), static_cast<GLint>(source.size())};
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader does not compile: " + first_error_line(info_log(shader, false));
    glDeleteShader(shader);
    return 0;
}

}  // namespace

std::string_view ShaderProgram::header() {
    return epoxy_is_desktop_gl() ? DESKTOP_HEADER : ES_HEADER;
}

std::unique_ptr<ShaderProgram> ShaderProgram::build(std::string_view vertex_source,
                                                    std::string_view fragment_source,
                                                    std::string& error) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertex_source, error);
    if (!vertex) return nullptr;
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fragment) {
        // The vertex stage did compile, so it has to be freed here.
        glDeleteShader(vertex);
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go away with the program, so this is right
    // whether or not the link worked.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        error = "shader program does not link: " + first_error_line(info_log(program, true));
        glDeleteProgram(program);
        return nullptr;
    }
    return std::unique_ptr<ShaderProgram>(new ShaderProgram(program));
}

ShaderProgram::~ShaderProgram() {
    glDeleteProgram(_program);
}

void ShaderProgram::use() const {
    glUseProgram(_program);
}

int ShaderProgram::uniform_location(const char* name) const {
    // GL gives -1 for a name that is not an active uniform, including one the driver optimized
    // out; setting a uniform at -1 does nothing.
    return glGetUniformLocation(_program, name);
}
