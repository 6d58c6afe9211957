/*
 * Assembles each track material from GLSL text: shared formulas, then a short surface entry that
 * calls them, compiled together as one SurfaceShader. The factories then hand the program its
 * colours and sizes as uniforms by name. Every call makes a new material and a new program, so a
 * caller that wants them shared keeps the returned pointer.
 */
#include "game/TrackPrograms.h"

#include <string>
#include <string_view>

#include "engine/render/Material.h"
#include "engine/render/SurfaceShader.h"
#include "game/shaders/track_floor.glsl.h"
#include "game/shaders/track_strip.glsl.h"

namespace track_programs {
namespace {

// The renderer's entry points, joining the formulas to the surface.
constexpr std::string_view FLOOR_SURFACE = R"(
uniform vec3 base_color;

void surface(in SurfaceInput point, inout SurfaceData data) {
    data.albedo = base_color;
    data.metallic = 0.15;
    data.roughness = 0.70;
    data.emission = floor_emission(point.world_position, point.local_position.x, point.time);
}
)";

constexpr std::string_view STRIP_SURFACE = R"(
void surface(in SurfaceInput point, inout SurfaceData data) {
    data.albedo = strip_albedo();
    data.emission = strip_emission(point.world_position, point.time);
}
)";

// The formulas come first because GLSL needs a function declared before the code that calls it.
std::shared_ptr<SurfaceShader> program(std::string_view formulas, std::string_view entry) {
    std::string code(formulas);
    code.append(entry);
    return std::make_shared<SurfaceShader>(std::move(code));
}

}  // namespace

std::shared_ptr<Material> make_floor_material() {
    auto material = std::make_shared<Material>();
    material->shader = program(shaders::track_floor, FLOOR_SURFACE);
    material->set_shader_color("base_color", FLOOR_BASE_COLOR);
    // The entry above declares only base_color; these other names belong to the formulas' source
    // and must match it exactly.
    material->set_shader_color("line_color", FLOOR_LINE_COLOR);
    material->set_shader_color("edge_color", FLOOR_EDGE_COLOR);
    material->set_shader_parameter("cell_size", FLOOR_CELL_SIZE);
    return material;
}

std::shared_ptr<Material> make_strip_material() {
    auto material = std::make_shared<Material>();
    material->unshaded = true;
    material->shader = program(shaders::track_strip, STRIP_SURFACE);
    material->set_shader_color("color", STRIP_COLOR);
    return material;
}

}  // namespace track_programs
