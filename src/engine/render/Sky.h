#pragma once

#include <string>

#include "engine/core/Resource.h"

// A static procedural sky: GLSL (the common subset of GLSL 3.30 and ES 3.00) that
// defines `vec3 sky(vec3 direction)`, giving the linear colour seen along a unit world
// direction. The renderer draws it once into a cube map of `cubemap_size` pixels a
// side and shows that behind the world.
class Sky : public Resource {
public:
    explicit Sky(std::string code, int cubemap_size = 1024)
        : cubemap_size(cubemap_size), _code(std::move(code)) {}

    const std::string& code() const { return _code; }

    int cubemap_size;

private:
    std::string _code;
};
