#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Writes small binary glTF 2.0 files for tests. Broken files are made by editing the
// document (json()), its text (pack) or the bytes after building.
class GlbWriter {
public:
    struct MaterialSpec {
        glm::vec4 base_color{1.0f};
        float metallic = 0.0f;
        float roughness = 1.0f;
        glm::vec3 emissive{0.0f};
        bool base_texture = false;      // a 2 × 2 PNG
        bool emissive_texture = false;  // a 2 × 2 PNG
    };
    struct NodeSpec {
        std::string name;
        int mesh = -1;
        glm::vec3 translation{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        std::vector<int> children;
    };

    GlbWriter();

    int add_material(const MaterialSpec& spec);
    int add_mesh(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices,
                 int material = -1);
    // An axis-aligned box from `low` to `low + size`.
    int add_box_mesh(const glm::vec3& low, const glm::vec3& size, int material = -1);
    int add_node(const NodeSpec& spec);
    void add_root(int node);
    // A texture from encoded image bytes (PNG, say) in a view of its own.
    int add_texture(const std::vector<std::uint8_t>& encoded, const char* mime_type);

    nlohmann::json& json() { return _json; }
    std::vector<std::uint8_t>& bin() { return _bin; }

    std::vector<std::uint8_t> bytes() const;
    // The JSON chunk's text as bytes() writes it.
    std::string document_text() const;
    // A .glb of the given JSON text, which need not be what json() holds, and binary
    // chunk.
    static std::vector<std::uint8_t> pack(std::string json_text, std::vector<std::uint8_t> bin);
    void save(const std::filesystem::path& path) const;
    static void save_bytes(const std::filesystem::path& path,
                           const std::vector<std::uint8_t>& bytes);
    // For stb_image_write's *_to_func writers: appends to the std::vector<std::uint8_t>
    // that `context` points to.
    static void append_to(void* context, void* data, int size);

private:
    int _add_view(const void* data, std::size_t size, int target);
    int _add_accessor(int view, int component_type, std::size_t count, const char* type);
    int _add_png_texture(const glm::vec4& color);

    nlohmann::json _json;
    std::vector<std::uint8_t> _bin;
};
