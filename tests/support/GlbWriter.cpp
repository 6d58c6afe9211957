/*
 * Builds a glTF document as JSON beside one growing binary buffer, then joins the two into a GLB
 * container. The add methods append to a JSON array and return the new entry's index, which later
 * calls take: textures go into materials, materials into meshes, meshes into nodes. A node shows
 * in the scene only once add_root() names it or one of its ancestors. bytes() and save() leave the
 * writer unchanged, so building can go on after them.
 */
#include "support/GlbWriter.h"

#include <stb_image_write.h>

#include <cstring>
#include <fstream>

namespace {
constexpr int FLOAT = 5126;
constexpr int UNSIGNED_INT = 5125;
constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;

// Low byte first, as GLB wants whatever the host's own order: 258 becomes 2, 1, 0, 0.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
}  // namespace

GlbWriter::GlbWriter() {
    _json["asset"] = {{"version", "2.0"}, {"generator", "zarvel tests"}};
    _json["scene"] = 0;
    // json::array keeps these as arrays; plain braces around a name and a value could turn into an
    // object.
    _json["scenes"] = nlohmann::json::array({{{"nodes", nlohmann::json::array()}}});
    _json["nodes"] = nlohmann::json::array();
}

int GlbWriter::_add_view(const void* data, std::size_t size, int target) {
    // glTF wants accessor data aligned to its component size, 4 bytes for the floats and indices
    // used here. A buffer of 70 bytes is padded to 72, and the view starts there. The padding
    // belongs to no view.
    while (_bin.size() % 4 != 0)
        _bin.push_back(0);
    const std::size_t offset = _bin.size();
    _bin.resize(offset + size);
    std::memcpy(_bin.data() + offset, data, size);
    nlohmann::json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
    // Image views pass 0, since a target is meant only for vertex and index data.
    if (target) view["target"] = target;
    _json["bufferViews"].push_back(view);
    return static_cast<int>(_json["bufferViews"].size()) - 1;
}

int GlbWriter::_add_accessor(int view, int component_type, std::size_t count, const char* type) {
    _json["accessors"].push_back({{"bufferView", view},
                                  {"componentType", component_type},
                                  {"count", count},
                                  {"type", type}});
    return static_cast<int>(_json["accessors"].size()) - 1;
}

int GlbWriter::_add_png_texture(const glm::vec4& color) {
    std::uint8_t pixels[2 * 2 * 4];
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 4; ++c)
            pixels[p * 4 + c] = static_cast<std::uint8_t>(color[c] * 255.0f);
    }
    std::vector<std::uint8_t> png;
    // The last argument is the length of a row in bytes: 2 pixels of 4 channels.
    stbi_write_png_to_func(append_to, &png, 2, 2, 4, pixels, 2 * 4);
    return add_texture(png, "image/png");
}

int GlbWriter::add_texture(const std::vector<std::uint8_t>& encoded, const char* mime_type) {
    const int view = _add_view(encoded.data(), encoded.size(), 0);
    _json["images"].push_back({{"bufferView", view}, {"mimeType", mime_type}});
    // The image was pushed just above, so its index is the image count less one.
    _json["textures"].push_back({{"source", _json["images"].size() - 1}});
    return static_cast<int>(_json["textures"].size()) - 1;
}

int GlbWriter::add_material(const MaterialSpec& spec) {
    nlohmann::json pbr = {
        {"baseColorFactor",
         {spec.base_color.r, spec.base_color.g, spec.base_color.b, spec.base_color.a}},
        {"metallicFactor", spec.metallic},
        {"roughnessFactor", spec.roughness}};
    // The pixels are a fixed grey, independent of the base colour factor, which glTF multiplies
    // with the texture.
    if (spec.base_texture) {
        pbr["baseColorTexture"] = {{"index", _add_png_texture({0.5f, 0.5f, 0.5f, 1.0f})}};
    }
    nlohmann::json material = {
        {"pbrMetallicRoughness", pbr},
        {"emissiveFactor", {spec.emissive.r, spec.emissive.g, spec.emissive.b}}};
    if (spec.emissive_texture) {
        material["emissiveTexture"] = {{"index", _add_png_texture({1.0f, 0.5f, 0.0f, 1.0f})}};
    }
    _json["materials"].push_back(material);
    return static_cast<int>(_json["materials"].size()) - 1;
}

int GlbWriter::add_mesh(const std::vector<glm::vec3>& positions,
                        const std::vector<std::uint32_t>& indices, int material) {
    const int position_view =
        _add_view(positions.data(), positions.size() * sizeof(glm::vec3), ARRAY_BUFFER);
    const int position_accessor = _add_accessor(position_view, FLOAT, positions.size(), "VEC3");
    // Starting from the first point, not from zero, keeps the origin out of the bounds of a mesh
    // that lies away from it. A mesh without points gets zero bounds.
    glm::vec3 low = positions.empty() ? glm::vec3(0.0f) : positions.front();
    glm::vec3 high = low;
    for (const glm::vec3& p : positions) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // glTF requires min and max on a POSITION accessor.
    _json["accessors"][position_accessor]["min"] = {low.x, low.y, low.z};
    _json["accessors"][position_accessor]["max"] = {high.x, high.y, high.z};
    const int index_view =
        _add_view(indices.data(), indices.size() * sizeof(std::uint32_t), ELEMENT_ARRAY_BUFFER);
    const int index_accessor = _add_accessor(index_view, UNSIGNED_INT, indices.size(), "SCALAR");
    nlohmann::json primitive = {{"attributes", {{"POSITION", position_accessor}}},
                                {"indices", index_accessor}};
    if (material >= 0) primitive["material"] = material;
    _json["meshes"].push_back({{"primitives", nlohmann::json::array({primitive})}});
    return static_cast<int>(_json["meshes"].size()) - 1;
}

int GlbWriter::add_box_mesh(const glm::vec3& low, const glm::vec3& size, int material) {
    std::vector<glm::vec3> corners;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the far side on x, y and z in turn. Corner 5 is binary 101, so a
        // box at the origin of size (1, 2, 3) has it at (1, 0, 3). The index table below relies on
        // this numbering.
        corners.push_back(low + size * glm::vec3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    }
    // Two triangles per face; winding does not matter to the loader.
    const std::vector<std::uint32_t> indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5,
                                                0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6,
                                                0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return add_mesh(corners, indices, material);
}

int GlbWriter::add_node(const NodeSpec& spec) {
    nlohmann::json node = {{"name", spec.name}};
    // Values equal to glTF's defaults are left out, so a plain node carries only its name.
    if (spec.mesh >= 0) node["mesh"] = spec.mesh;
    if (spec.translation != glm::vec3(0.0f)) {
        node["translation"] = {spec.translation.x, spec.translation.y, spec.translation.z};
    }
    if (spec.rotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        // The file wants x, y, z, w, while glm's constructor takes w first.
        node["rotation"] = {spec.rotation.x, spec.rotation.y, spec.rotation.z, spec.rotation.w};
    }
    if (spec.scale != glm::vec3(1.0f)) node["scale"] = {spec.scale.x, spec.scale.y, spec.scale.z};
    if (!spec.children.empty()) node["children"] = spec.children;
    _json["nodes"].push_back(node);
    return static_cast<int>(_json["nodes"].size()) - 1;
}

void GlbWriter::add_root(int node) {
    _json["scenes"][0]["nodes"].push_back(node);
}

std::vector<std::uint8_t> GlbWriter::bytes() const {
    return pack(document_text(), _bin);
}

std::string GlbWriter::document_text() const {
    nlohmann::json document = _json;
    // Works on a copy, so the length follows the buffer at each call. A buffers entry that a test
    // put in through json() is kept, even when its length is wrong.
    if (!_bin.empty() && !document.contains("buffers")) {
        document["buffers"] = nlohmann::json::array({{{"byteLength", _bin.size()}}});
    }
    return document.dump();
}

std::vector<std::uint8_t> GlbWriter::pack(std::string text, std::vector<std::uint8_t> bin) {
    // GLB chunks must be multiples of 4 bytes long. The binary part is filled with zeros and the
    // text with spaces, which a JSON parser skips.
    while (bin.size() % 4 != 0)
        bin.push_back(0);
    while (text.size() % 4 != 0)
        text.push_back(' ');
    std::vector<std::uint8_t> out;
    // 12 bytes of file header, then 8 of chunk header before each chunk. Text of 10 bytes padded
    // to 12 and a binary part of 5 padded to 8 give 12 + 8 + 12 + 8 + 8 = 48.
    const std::size_t total = 12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size());
    put_u32(out, 0x46546C67);
    put_u32(out, 2);
    put_u32(out, static_cast<std::uint32_t>(total));
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    put_u32(out, 0x4E4F534A);
    out.insert(out.end(), text.begin(), text.end());
    // Without binary data the chunk is left out altogether, header included, and the total above
    // counts on that.
    if (!bin.empty()) {
        put_u32(out, static_cast<std::uint32_t>(bin.size()));
        put_u32(out, 0x004E4942);
        out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
}

void GlbWriter::save(const std::filesystem::path& path) const {
    save_bytes(path, bytes());
}

void GlbWriter::save_bytes(const std::filesystem::path& path,
                           const std::vector<std::uint8_t>& bytes) {
    // An ofstream creates the file but not its folders.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void GlbWriter::append_to(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
