#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string_view>

class Material;

// The track's two surface programs, written once in GLSL. Each exposes its formula as
// a function of its own (floor_emission, strip_dash) that surface() calls, so a probe
// can evaluate the formula alone.
namespace track_programs {

// Display colours and sizes the floor program is given.
inline constexpr glm::vec3 FLOOR_BASE_COLOR{0.030f, 0.035f, 0.085f};
inline constexpr glm::vec3 FLOOR_LINE_COLOR{0.15f, 0.85f, 1.0f};
inline constexpr glm::vec3 FLOOR_EDGE_COLOR{0.70f, 0.30f, 1.0f};
inline constexpr float FLOOR_CELL_SIZE = 2.2f;
inline constexpr glm::vec3 STRIP_COLOR{0.25f, 0.95f, 1.0f};

// Lit: an animated grid fixed in world x and z, coloured from the centre line (the
// mesh's own x) out to the edge, with a pulse, a travelling wave and a centre glow.
std::string_view floor_code();
// Unshaded: dashes of light that flow along world z + x.
std::string_view strip_code();

std::shared_ptr<Material> make_floor_material();
std::shared_ptr<Material> make_strip_material();

}  // namespace track_programs
