#pragma once

#include <glm/glm.hpp>
#include <memory>

class Material;

// The materials of the track's floor and edge strips, on the surface programs in
// game/shaders/track_floor.glsl and track_strip.glsl.
namespace track_programs {

// Display colours and sizes the programs are given.
inline constexpr glm::vec3 FLOOR_BASE_COLOR{0.030f, 0.035f, 0.085f};
inline constexpr glm::vec3 FLOOR_LINE_COLOR{0.15f, 0.85f, 1.0f};
inline constexpr glm::vec3 FLOOR_EDGE_COLOR{0.70f, 0.30f, 1.0f};
inline constexpr float FLOOR_CELL_SIZE = 2.2f;
inline constexpr glm::vec3 STRIP_COLOR{0.25f, 0.95f, 1.0f};

// Lit, with the grid's light as emission.
std::shared_ptr<Material> make_floor_material();
// Unshaded, glowing in moving dashes.
std::shared_ptr<Material> make_strip_material();

}  // namespace track_programs
