#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/GlbWriter.h"

// The small models the tests load, each built by code.
namespace model_fixtures {

// One mesh, a box of the given size whose minimum corner is `low`.
GlbWriter box(const glm::vec3& size, const glm::vec3& low = glm::vec3(0.0f));
// A 2 × 1 box whose material glows through an emission texture (energy kept at 1).
GlbWriter emissive_texture();
// A 1 × 1 × 1 box whose material glows (1, 0.5, 0) without a texture.
GlbWriter emissive_plain();
// One node and no mesh.
GlbWriter no_mesh();
// "Base" (mesh 2 × 1 × 2 at the origin) holding "Arm" at (0, 1, 0), turned 90° about Y,
// scale 2, holding "Tip" (mesh 0.5 box) at (1, 0, 0).
GlbWriter nested();

// Broken files, each of one kind.
std::vector<std::uint8_t> truncated();
std::vector<std::uint8_t> not_gltf();
std::vector<std::uint8_t> accessor_past_buffer();
std::vector<std::uint8_t> view_past_buffer();
std::vector<std::uint8_t> index_past_vertices();

}  // namespace model_fixtures
