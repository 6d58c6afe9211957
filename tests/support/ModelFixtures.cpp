/*
 * Builds model files in memory for tests, some well formed and some damaged on purpose. The models
 * made through a GlbWriter add materials, meshes and nodes from the bottom up, because each step
 * needs the index that the one before returned. Several damaged ones start from a good model and
 * then change its JSON or bytes, so that a stated size, count or index no longer fits the data.
 * The PNG textures are written bit by bit by the helpers at the top, so a huge image costs only
 * its compressed size in memory.
 */
#include "support/ModelFixtures.h"

#include <stb_image_write.h>

#include <array>
#include <glm/gtc/constants.hpp>
#include <string>

namespace {

// Deflate output: bits fill each byte from its lowest bit up.
class BitWriter {
public:
    // The value must have no bits set above `count`, because it is joined in without a mask. Fewer
    // than 8 bits stay pending between calls, so 32 more fit in the 64-bit store. After put(1, 1)
    // and put(1, 2) the pending bits are 011.
    void put(std::uint32_t bits, int count) {
        _pending |= static_cast<std::uint64_t>(bits) << _count;
        _count += count;
        while (_count >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(_pending));
            _pending >>= 8;
            _count -= 8;
        }
    }
    // Huffman codes go most significant bit first.
    void put_code(std::uint32_t code, int length) {
        // Mirrors the code so that its top bit leaves first: 0x30 (00110000) over 8 bits becomes
        // 0x0C (00001100).
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        put(reversed, length);
    }
    void flush() {
        // Pads the last byte with 1 to 7 zero bits and adds nothing when already on a byte
        // boundary.
        if (_count > 0) put(0, 8 - _count);
    }

    std::vector<std::uint8_t> bytes;

private:
    std::uint64_t _pending = 0;
    int _count = 0;
};

void put_u32_big_endian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The CRC that PNG asks for, taken a byte at a time through a table that is built once, on the
// first call.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // One shift for each bit of the index, lowest bit first, which is why the polynomial
            // appears in its reflected form.
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// `type` must point to at least four characters. The length counts the data alone, while the CRC
// covers type and data, so `start` is taken after the length has been written.
void put_png_chunk(std::vector<std::uint8_t>& png, const char* type,
                   const std::vector<std::uint8_t>& data) {
    put_u32_big_endian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put_u32_big_endian(png, crc32(png.data() + start, png.size() - start));
}

// A zlib stream of `size` zero bytes in one block of fixed codes: a literal zero,
// then copies of 258 bytes from one byte back, 13 bits each.
std::vector<std::uint8_t> zlib_zeros(std::uint64_t size) {
    BitWriter out;
    // The zlib header names deflate with a 32 KB window; read as one big-endian number, its two
    // bytes must be a multiple of 31 (0x7801 = 31 × 991).
    out.bytes = {0x78, 0x01};
    out.put(1, 1);  // the last block
    out.put(1, 2);  // of fixed codes
    // Fixed codes give literals 0 to 143 eight bits each, counting up from 0x30.
    constexpr std::uint32_t LITERAL_ZERO = 0x30;
    // Length 258 is symbol 285, and symbols 280 to 287 count up from 0xC0, so its code is 0xC0 +
    // 5. It takes no extra bits.
    constexpr std::uint32_t LENGTH_258 = 0xC5;
    std::uint64_t written = 0;
    // A copy needs an earlier byte to repeat, so one literal goes first. With size 0 both loops
    // are skipped too and the block holds only its end code.
    if (size > 0) {
        out.put_code(LITERAL_ZERO, 8);
        written = 1;
    }
    // `written` never passes `size`, so the unsigned subtraction can't wrap. For 600 bytes: one
    // literal, two copies (517 bytes so far), then 83 literals.
    for (; size - written >= 258; written += 258) {
        out.put_code(LENGTH_258, 8);
        out.put_code(0, 5);  // distance 1
    }
    for (; written < size; ++written)
        out.put_code(LITERAL_ZERO, 8);
    out.put_code(0, 7);  // end of block
    // The checksum is appended straight to `bytes`, so the pending bits must be out before it.
    out.flush();
    // Adler-32 of zeros: the sum stays 1, and the running total grows by 1 a byte.
    put_u32_big_endian(out.bytes, static_cast<std::uint32_t>(((size % 65521) << 16) | 1));
    return out.bytes;
}

}  // namespace

namespace model_fixtures {

GlbWriter box(const glm::vec3& size, const glm::vec3& low) {
    GlbWriter writer;
    const int material = writer.add_material({{0.8f, 0.2f, 0.2f, 1.0f}, 0.3f, 0.9f});
    const int mesh = writer.add_box_mesh(low, size, material);
    writer.add_root(writer.add_node({"Box", mesh}));
    return writer;
}

GlbWriter emissive_texture() {
    GlbWriter writer;
    GlbWriter::MaterialSpec spec;
    // glTF multiplies the texture by this factor: one keeps the texture's values, zero would turn
    // the glow off.
    spec.emissive = glm::vec3(1.0f);
    spec.emissive_texture = true;
    spec.base_texture = true;
    const int material = writer.add_material(spec);
    writer.add_root(writer.add_node({"Glow", writer.add_box_mesh({}, {2, 1, 1}, material)}));
    return writer;
}

GlbWriter emissive_plain() {
    GlbWriter writer;
    GlbWriter::MaterialSpec spec;
    spec.emissive = {1.0f, 0.5f, 0.0f};
    const int material = writer.add_material(spec);
    writer.add_root(writer.add_node({"Lamp", writer.add_box_mesh({}, glm::vec3(1), material)}));
    return writer;
}

GlbWriter no_mesh() {
    GlbWriter writer;
    writer.add_root(writer.add_node({"Empty"}));
    return writer;
}

namespace {

std::vector<std::uint8_t> jpeg_bytes() {
    std::vector<std::uint8_t> pixels(8 * 8 * 3);
    // The cast wraps at 256, so byte 37 (259) is stored as 3; the pattern is the same on each
    // call.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> jpeg;
    // The encoder hands over its output in pieces through the callback, which gathers them in
    // `jpeg`.
    stbi_write_jpg_to_func(GlbWriter::append_to, &jpeg, 8, 8, 3, pixels.data(), 90);
    return jpeg;
}

GlbWriter jpeg_textured(const std::vector<std::uint8_t>& jpeg) {
    GlbWriter writer;
    const int texture = writer.add_texture(jpeg, "image/jpeg");
    writer.json()["materials"].push_back(
        {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", texture}}}}},
         {"emissiveTexture", {{"index", texture}}}});
    // Material 0 is the one pushed just above, the first in this new writer, so it must be pushed
    // before anything else adds a material.
    GlbWriter::NodeSpec node{"Box", writer.add_box_mesh({}, glm::vec3(1), 0)};
    writer.add_root(writer.add_node(node));
    return writer;
}

}  // namespace

GlbWriter jpeg_texture() {
    return jpeg_textured(jpeg_bytes());
}

// Overwrites the counts in place, so the file keeps its size and later segments their positions.
// Sixteen counts of 17 claim 272 codes.
std::vector<std::uint8_t> overfull_jpeg_huffman_table() {
    std::vector<std::uint8_t> jpeg = jpeg_bytes();
    // The first table (FF C4, a length of two bytes, class and id): its 16 counts.
    for (std::size_t at = 0; at + 21 < jpeg.size(); ++at) {
        // The counts start 5 bytes after the marker and end at `at + 20`, which the loop's bound
        // keeps inside the file.
        if (jpeg[at] != 0xFF || jpeg[at + 1] != 0xC4) continue;
        for (std::size_t count = 0; count < 16; ++count)
            jpeg[at + 5 + count] = 17;
        break;
    }
    return jpeg_textured(jpeg).bytes();
}

// Nodes are added from the tip down to the base, since a parent lists its children by index. Tip's
// offset (1, 0, 0) is scaled by Arm to (2, 0, 0), turned to (0, 0, -2) and lifted to (0, 1, -2) in
// Base's space; its 0.5 box ends up 1 wide.
GlbWriter nested() {
    GlbWriter writer;
    const int material = writer.add_material({});
    const int tip = writer.add_node(
        {"Tip", writer.add_box_mesh({}, glm::vec3(0.5f), material), {1.0f, 0.0f, 0.0f}});
    GlbWriter::NodeSpec arm{"Arm"};
    arm.translation = {0.0f, 1.0f, 0.0f};
    arm.rotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
    arm.scale = glm::vec3(2.0f);
    arm.children = {tip};
    const int arm_index = writer.add_node(arm);
    GlbWriter::NodeSpec base{"Base", writer.add_box_mesh({}, {2, 1, 2}, material)};
    base.children = {arm_index};
    writer.add_root(writer.add_node(base));
    return writer;
}

std::vector<std::uint8_t> truncated() {
    std::vector<std::uint8_t> bytes = box(glm::vec3(1)).bytes();
    // The header at the front survives the cut, so the length it states is that of the whole file.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::vector<std::uint8_t> not_gltf() {
    const std::string text = "This is a text file, not a model.\n";
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> accessor_past_buffer() {
    GlbWriter writer = box(glm::vec3(1));
    // Only the JSON changes; the accessor now claims 5000 elements from a buffer that holds one
    // small box.
    writer.json()["accessors"][0]["count"] = 5000;
    return writer.bytes();
}

std::vector<std::uint8_t> view_past_buffer() {
    GlbWriter writer = box(glm::vec3(1));
    writer.json()["bufferViews"][0]["byteLength"] = 100000;
    return writer.bytes();
}

std::vector<std::uint8_t> index_past_vertices() {
    GlbWriter writer;
    // Three vertices allow indices 0 to 2, so 99 is out of range.
    const int mesh = writer.add_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 99});
    writer.add_root(writer.add_node({"Bad", mesh}));
    return writer.bytes();
}

std::vector<std::uint8_t> image_view_past_buffer() {
    GlbWriter writer;
    GlbWriter::MaterialSpec spec;
    spec.base_texture = true;
    writer.add_root(
        writer.add_node({"Box", writer.add_box_mesh({}, glm::vec3(1), writer.add_material(spec))}));
    // The view's index is read from the image itself, because the box's mesh data has buffer views
    // of its own in the same list.
    const int view = writer.json()["images"][0]["bufferView"];
    writer.json()["bufferViews"][view]["byteLength"] = 1 << 30;
    return writer.bytes();
}

std::vector<std::uint8_t> nested_extras(int levels) {
    GlbWriter writer = box(glm::vec3(1));
    std::string text = writer.document_text();
    // Position 1 is just after the opening brace, and the trailing comma relies on another member
    // following. Two levels give {"extras":[[]],... . `levels` must not be negative, as it becomes
    // an unsigned string length.
    text.insert(1, "\"extras\":" + std::string(levels, '[') + std::string(levels, ']') + ",");
    return GlbWriter::pack(text, writer.bin());
}

std::vector<std::uint8_t> node_chain(int length) {
    GlbWriter writer;
    const int mesh = writer.add_box_mesh({}, glm::vec3(1));
    nlohmann::json& nodes = writer.json()["nodes"];
    // Each node names the next by index before that one exists. With `length` 3, node 0 holds 1,
    // node 1 holds 2, and node 2 carries the mesh; a length of 1 or less leaves just the mesh
    // node.
    for (int i = 0; i + 1 < length; ++i)
        nodes.push_back({{"children", {i + 1}}});
    nodes.push_back({{"mesh", mesh}});
    writer.add_root(0);
    return writer.bytes();
}

std::vector<std::uint8_t> primitives_sharing_vertices(int vertices, int primitives) {
    GlbWriter writer;
    std::vector<glm::vec3> points(static_cast<std::size_t>(vertices));
    // Lays the points on a grid 256 wide: point 300 is at (44, 1). `vertices` must be at least 3
    // for the triangle below.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {static_cast<float>(i % 256), static_cast<float>(i / 256), 0.0f};
    const int mesh = writer.add_mesh(points, {0, 1, 2});
    nlohmann::json& list = writer.json()["meshes"][mesh]["primitives"];
    // Copied before the list is emptied. It leaves out the indices, so each primitive uses all the
    // vertices: the work grows as vertices × primitives, the file by just one short entry per
    // primitive.
    const nlohmann::json shared = {{"attributes", list[0]["attributes"]}};
    list = nlohmann::json::array();
    for (int i = 0; i < primitives; ++i)
        list.push_back(shared);
    writer.add_root(writer.add_node({"Sheet", mesh}));
    return writer.bytes();
}

std::vector<std::uint8_t> many_nodes(int count) {
    GlbWriter writer;
    nlohmann::json& nodes = writer.json()["nodes"];
    for (int i = 0; i < count; ++i)
        nodes.push_back(nlohmann::json::object());
    // The root is node 0, so `count` must be at least 1; the other nodes hang from nothing.
    writer.add_root(0);
    return writer.bytes();
}

std::vector<std::uint8_t> zero_png(int side) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32_big_endian(header, static_cast<std::uint32_t>(side));
    put_u32_big_endian(header, static_cast<std::uint32_t>(side));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    put_png_chunk(png, "IHDR", header);
    // Each row: its filter byte, then four bytes a pixel.
    const std::uint64_t rows = static_cast<std::uint64_t>(side) * (1 + 4ull * side);
    // Filter byte 0 means no filter, so a run of zeros is valid image data. A side of 2 gives 2 ×
    // 9 = 18 bytes, a side of 16384 gives 1,073,758,208.
    put_png_chunk(png, "IDAT", zlib_zeros(rows));
    put_png_chunk(png, "IEND", {});
    return png;
}

std::vector<std::uint8_t> square_texture(int side) {
    GlbWriter writer;
    const int texture = writer.add_texture(zero_png(side), "image/png");
    writer.json()["materials"].push_back(
        {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", texture}}}}}});
    writer.add_root(writer.add_node({"Box", writer.add_box_mesh({}, glm::vec3(1), 0)}));
    return writer.bytes();
}

}  // namespace model_fixtures
