#pragma once

#include <string>

#include "engine/core/Resource.h"

// Custom GLSL that a material runs per drawn point before lighting, in the common
// subset of GLSL 3.30 and GLSL ES 3.00. The code defines
//
//     void surface(in SurfaceInput point, inout SurfaceData surface)
//
// and may declare uniforms for the material's shader parameters. `SurfaceInput` holds
// world_position, local_position (in the mesh's own coordinates), normal (world, unit),
// uv and time (the scene clock in seconds). `SurfaceData` arrives with the material's
// own values (linear colours) and holds albedo, alpha, metallic, roughness and emission.
// The helper srgb_to_linear(vec3) is available. MAX_LIGHTS, LIGHTS, SHADOW_LIGHT, FOG,
// FOG_TINT, FOG_FADE, UNSHADED, ALBEDO_TEXTURE, EMISSION_TEXTURE and OPAQUE are the
// renderer's macros (they pick the program's variant). Code that fails to compile draws with
// the standard material instead, and the renderer's failure() names it.
class SurfaceShader : public Resource {
public:
    explicit SurfaceShader(std::string code, std::string name = "a surface shader")
        : _code(std::move(code)), _name(std::move(name)) {}

    const std::string& code() const { return _code; }
    // What a failure calls it ("the floor").
    const std::string& name() const { return _name; }

private:
    std::string _code;
    std::string _name;
};
