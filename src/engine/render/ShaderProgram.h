#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A linked GL program. Sources are written in the common subset of GLSL 3.30 and
// GLSL ES 3.00, without a #version line: the program prepends the header that the
// current context speaks.
class ShaderProgram {
public:
    // Null, with the driver's first complaint in `error` (one line), when a stage fails
    // to compile or link.
    static std::unique_ptr<ShaderProgram> build(std::string_view vertex_source,
                                                std::string_view fragment_source,
                                                std::string& error);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // The #version and precision lines for the current context.
    static std::string_view header();

    void use() const;
    // -1 when the program has no such active uniform.
    int uniform_location(const char* name) const;
    std::uint32_t id() const { return _program; }

private:
    explicit ShaderProgram(std::uint32_t program) : _program(program) {}

    std::uint32_t _program;
};
