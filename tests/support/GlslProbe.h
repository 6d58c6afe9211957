#pragma once

#include <glm/glm.hpp>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Window;

// Runs a GLSL function on the GPU, one pixel per case, and reads the results back as
// floats, so a formula that lives in a shader is tested as the shader computes it,
// without a copy in C++. Needs a display (a windowed test under Xvfb):
//
//     GlslProbe probe;
//     ASSERT_TRUE(probe.ready()) << probe.error();
//     auto out = probe.run(shaders::sky, "vec4(sky_base(a.xyz), 0.0)",
//                          {{{0, -1, 0, 0}}, {{0, 1, 0, 0}}});
//     ASSERT_TRUE(out) << probe.error();   // the driver's log when it does not compile
//     EXPECT_NEAR((*out)[0].b, 0.040, 1e-5);
//
// `source` is GLSL that defines functions (and may declare uniforms); `expression` is a
// vec4 expression of the case's inputs `a` and `b` (two vec4s) written into an RGBA32F
// pixel.
class GlslProbe {
public:
    struct Case {
        glm::vec4 a{0.0f};
        glm::vec4 b{0.0f};
    };
    // A uniform that `source` declares (float, vec2, vec3, vec4 or int): the first
    // components of `value` are used.
    using Uniform = std::pair<std::string, glm::vec4>;

    // Opens a hidden window whose context the probe draws in; an ES 3.0 context when
    // `gles` (the phone's dialect).
    explicit GlslProbe(bool gles = false);
    ~GlslProbe();
    GlslProbe(const GlslProbe&) = delete;
    GlslProbe& operator=(const GlslProbe&) = delete;

    bool ready() const { return _window != nullptr; }
    const std::string& error() const { return _error; }

    // One result per case, in order; empty when the program does not build (error()
    // says why).
    std::optional<std::vector<glm::vec4>> run(std::string_view source, std::string_view expression,
                                              const std::vector<Case>& cases,
                                              const std::vector<Uniform>& uniforms = {});

private:
    std::unique_ptr<Window> _window;
    std::string _error;
};
