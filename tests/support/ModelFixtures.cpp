#include "support/ModelFixtures.h"

#include <glm/gtc/constants.hpp>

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
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::vector<std::uint8_t> not_gltf() {
    const std::string text = "This is a text file, not a model.\n";
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> accessor_past_buffer() {
    GlbWriter writer = box(glm::vec3(1));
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
    const int mesh = writer.add_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 99});
    writer.add_root(writer.add_node({"Bad", mesh}));
    return writer.bytes();
}

}  // namespace model_fixtures
