#pragma once

#include <cstddef>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resource.h"

// A custom 2D shader program for a rectangle of the UI, such as a full-screen overlay.
// Its source, in the common subset of GLSL 3.30 and GLSL ES 3.00, defines
//     vec4 canvas_fragment(vec2 uv)
// returning a display (sRGB) colour with straight alpha, blended over what lies
// beneath; uv runs from (0, 0) at the rectangle's top-left to (1, 1) at its
// bottom-right. It may read `uniform float TIME;` (the renderer's clock, in seconds)
// and declare uniforms of its own (float or vec4), set by name.
class CanvasMaterial : public Resource {
public:
    explicit CanvasMaterial(std::string source) : _source(std::move(source)) {}

    const std::string& source() const { return _source; }

    // Setting a parameter that exists allocates nothing.
    void set_parameter(std::string_view name, float value) {
        set_parameter(name, glm::vec4(value, 0.0f, 0.0f, 0.0f), 1);
    }
    void set_parameter(std::string_view name, const glm::vec4& value, int components = 4);
    // 0 for a parameter never set.
    float parameter(std::string_view name) const;

    struct Parameter {
        std::string name;
        glm::vec4 value;
        int components;  // 1 for a float, 4 for a vec4
    };
    const std::vector<Parameter>& parameters() const { return _parameters; }

private:
    std::string _source;
    std::vector<Parameter> _parameters;
};
