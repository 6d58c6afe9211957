#include "game/TrackPrograms.h"

#include "engine/render/Material.h"
#include "engine/render/SurfaceShader.h"

namespace track_programs {
namespace {

constexpr std::string_view FLOOR_CODE = R"(
uniform vec3 base_color;
uniform vec3 line_color;
uniform vec3 edge_color;
uniform float cell_size;

// Near 1 on the borders of squares of side `cell` in world x and z.
float grid_lines(vec2 p, float cell, float from, float to) {
    vec2 c = abs(fract(p / cell) - 0.5);
    return smoothstep(from, to, max(c.x, c.y));
}

// p: world position; s: x in the mesh's own coordinates; t: the clock in seconds.
vec3 floor_emission(vec3 p, float s, float t) {
    float line = grid_lines(p.xz, cell_size, 0.44, 0.49);
    float fine = grid_lines(p.xz, cell_size * 0.25, 0.40, 0.5) * 0.14;
    float pulse = 0.60 + 0.40 * sin(2.5 * t - 0.35 * p.z);
    float wave = smoothstep(0.80, 1.0, sin(0.10 * p.z + 0.05 * p.x + 2.2 * t));
    float k = clamp(abs(s) / 3.6, 0.0, 1.0);
    vec3 grid = mix(line_color, edge_color, k * k);
    float centre_glow = exp(-1.6 * abs(s)) * 0.16;
    return grid * (line * pulse + fine) + line_color * wave * 0.18 + line_color * centre_glow;
}

void surface(in SurfaceInput point, inout SurfaceData data) {
    data.albedo = base_color;
    data.metallic = 0.15;
    data.roughness = 0.70;
    data.emission = floor_emission(point.world_position, point.local_position.x, point.time);
}
)";

constexpr std::string_view STRIP_CODE = R"(
uniform vec3 color;

float strip_flow(vec3 p, float t) {
    return fract(0.35 * (p.z + p.x) + 1.8 * t);
}

// 0 up to 0.35, 1 from 0.5 to 0.65, 0 again at 1. GLSL leaves a smoothstep with a
// falling edge undefined; 1 - smoothstep(0.65, 1.0, x) is the same curve.
float strip_dash(float flow) {
    return smoothstep(0.35, 0.5, flow) * (1.0 - smoothstep(0.65, 1.0, flow));
}

void surface(in SurfaceInput point, inout SurfaceData data) {
    float dash = strip_dash(strip_flow(point.world_position, point.time));
    data.albedo = color * 0.20;
    data.emission = color * (0.7 + 2.0 * dash);
}
)";

}  // namespace

std::string_view floor_code() {
    return FLOOR_CODE;
}

std::string_view strip_code() {
    return STRIP_CODE;
}

std::shared_ptr<Material> make_floor_material() {
    auto material = std::make_shared<Material>();
    material->shader = std::make_shared<SurfaceShader>(std::string(FLOOR_CODE));
    material->set_shader_color("base_color", FLOOR_BASE_COLOR);
    material->set_shader_color("line_color", FLOOR_LINE_COLOR);
    material->set_shader_color("edge_color", FLOOR_EDGE_COLOR);
    material->set_shader_parameter("cell_size", FLOOR_CELL_SIZE);
    return material;
}

std::shared_ptr<Material> make_strip_material() {
    auto material = std::make_shared<Material>();
    material->unshaded = true;
    material->shader = std::make_shared<SurfaceShader>(std::string(STRIP_CODE));
    material->set_shader_color("color", STRIP_COLOR);
    return material;
}

}  // namespace track_programs
