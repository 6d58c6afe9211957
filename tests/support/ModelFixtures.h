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
// A box whose base colour and emission come from one 8 × 8 JPEG.
GlbWriter jpeg_texture();
// "Base" (mesh 2 × 1 × 2 at the origin) holding "Arm" at (0, 1, 0), turned 90° about Y,
// scale 2, holding "Tip" (mesh 0.5 box) at (1, 0, 0).
GlbWriter nested();

// Broken files, each of one kind.
std::vector<std::uint8_t> truncated();
std::vector<std::uint8_t> not_gltf();
std::vector<std::uint8_t> accessor_past_buffer();
std::vector<std::uint8_t> view_past_buffer();
std::vector<std::uint8_t> index_past_vertices();

// Crafted files, each after one way a file of a few kilobytes or megabytes could
// crash the game or exhaust it.
// A textured box whose image's buffer view runs far past its buffer (about 1 KB).
std::vector<std::uint8_t> image_view_past_buffer();
// `levels` arrays, each inside the one before, as the document's "extras".
std::vector<std::uint8_t> nested_extras(int levels);
// `length` nodes, each the only child of the one before.
std::vector<std::uint8_t> node_chain(int length);
// `count` nodes without anything in them.
std::vector<std::uint8_t> many_nodes(int count);
// One mesh of `primitives` primitives that all name one accessor of `vertices` points.
std::vector<std::uint8_t> primitives_sharing_vertices(int vertices, int primitives);
// A box with a texture of `side` × `side` black pixels, as a PNG that compresses to
// about 1/160 of what it decodes to (a few MB for 16384, a gigabyte decoded).
std::vector<std::uint8_t> square_texture(int side);
// jpeg_texture() with a Huffman table that claims more than the 256 codes a table can
// hold.
std::vector<std::uint8_t> overfull_jpeg_huffman_table();
// A PNG of `side` × `side` RGBA pixels, all zero.
std::vector<std::uint8_t> zero_png(int side);

}  // namespace model_fixtures
