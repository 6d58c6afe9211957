/*
 * Checks that glTF binaries become scenes with the right nodes, meshes, materials and textures,
 * and that bad ones yield no scene and a reason. The models are made in code by the fixtures and
 * mostly go straight from the writer's bytes to load_from_memory, which hands back its reason in a
 * string. The tests of load write files below a temporary asset root instead, and read the reason
 * from standard output. Damage is tried in two ways: random changes to the bytes, and chosen wrong
 * values in the JSON document.
 */
#include "engine/assets/GltfLoader.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/ModelScene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Texture.h"
#include "support/ModelFixtures.h"
#include "support/TempDir.h"

namespace {

// The check here does not end the calling test, because a function that returns a value cannot use
// ASSERT. The scene may therefore be null, and callers must assert it before they use it.
std::shared_ptr<ModelScene> load(const GlbWriter& writer) {
    std::string error;
    auto scene = GltfLoader::load_from_memory(writer.bytes(), "Model", error);
    EXPECT_TRUE(scene) << error;
    return scene;
}

}  // namespace

TEST(GltfLoader, BuildsTheNodeTreeWithLocalTransforms) {
    const auto scene = load(model_fixtures::nested());
    ASSERT_TRUE(scene);
    const std::unique_ptr<Node3D> root = scene->instantiate();
    EXPECT_EQ(root->name(), "Model");
    auto* base = dynamic_cast<MeshInstance3D*>(root->get_node("Base"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->mesh->aabb().size, glm::vec3(2, 1, 2));
    auto* arm = root->get_node_as<Node3D>("Base/Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(dynamic_cast<MeshInstance3D*>(arm), nullptr) << "a node without mesh is plain 3D";
    EXPECT_EQ(arm->position(), glm::vec3(0, 1, 0));
    // 90° about Y with scale 2: local X maps to -Z, doubled.
    const glm::vec3 x_axis = arm->basis() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(x_axis.x, 0.0f, 1e-5f);
    EXPECT_NEAR(x_axis.z, -2.0f, 1e-5f);
    auto* tip = root->get_node_as<MeshInstance3D>("Base/Arm/Tip");
    ASSERT_NE(tip, nullptr);
    // The position is relative to the parent. Taken through Arm's turn, scale and offset, (1, 0,
    // 0) would become (0, 1, -2) in Base's space, so this fails if the loader flattens the tree.
    EXPECT_EQ(tip->position(), glm::vec3(1, 0, 0));
}

TEST(GltfLoader, InstancesShareMeshesAndMaterials) {
    const auto scene = load(model_fixtures::box({1, 2.6f, 1}));
    ASSERT_TRUE(scene);
    const auto first = scene->instantiate();
    const auto second = scene->instantiate();
    auto* a = first->get_node_as<MeshInstance3D>("Box");
    auto* b = second->get_node_as<MeshInstance3D>("Box");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // These compare pointers, not contents: each instance has its own nodes, but they refer to one
    // mesh and one material, so a change made through one instance shows in the other.
    EXPECT_EQ(a->mesh, b->mesh);
    EXPECT_EQ(a->mesh->surfaces[0].material, b->mesh->surfaces[0].material);
}

TEST(GltfLoader, MapsMaterials) {
    const auto plain = load(model_fixtures::box(glm::vec3(1)));
    ASSERT_TRUE(plain);
    // The node with the mesh is entry 1 of the scene's list, not entry 0; the other tests that
    // read nodes directly rely on the same order.
    const Material& box_material = *plain->nodes()[1].mesh->surfaces[0].material;
    EXPECT_EQ(box_material.albedo_color, glm::vec4(0.8f, 0.2f, 0.2f, 1.0f));
    EXPECT_FLOAT_EQ(box_material.metallic, 0.3f);
    EXPECT_FLOAT_EQ(box_material.roughness, 0.9f);
    EXPECT_FALSE(box_material.emission_enabled);

    const auto lamp = load(model_fixtures::emissive_plain());
    ASSERT_TRUE(lamp);
    const Material& lamp_material = *lamp->nodes()[1].mesh->surfaces[0].material;
    EXPECT_TRUE(lamp_material.emission_enabled);
    EXPECT_EQ(lamp_material.emission_color, glm::vec3(1.0f, 0.5f, 0.0f));
    EXPECT_FALSE(lamp_material.emission_texture);

    const auto glow = load(model_fixtures::emissive_texture());
    ASSERT_TRUE(glow);
    const Material& glow_material = *glow->nodes()[1].mesh->surfaces[0].material;
    EXPECT_TRUE(glow_material.emission_enabled);
    ASSERT_TRUE(glow_material.emission_texture);
    ASSERT_TRUE(glow_material.albedo_texture);
    EXPECT_EQ(glow_material.emission_texture->width(), 2);
    // The emission texture's first pixel is (255, 127, 0, 255).
    EXPECT_EQ(glow_material.emission_texture->rgba()[0], 255);
    EXPECT_EQ(glow_material.emission_texture->rgba()[2], 0);
}

TEST(GltfLoader, DecodesAJpegTexture) {
    const auto scene = load(model_fixtures::jpeg_texture());
    ASSERT_TRUE(scene);
    const Material& material = *scene->nodes()[1].mesh->surfaces[0].material;
    ASSERT_TRUE(material.albedo_texture);
    EXPECT_EQ(material.albedo_texture, material.emission_texture) << "one texture, decoded once";
    EXPECT_EQ(material.albedo_texture->width(), 8);
    EXPECT_EQ(material.albedo_texture->height(), 8);
    ASSERT_EQ(material.albedo_texture->rgba().size(), 8u * 8u * 4u);
    // JPEG carries no alpha, so the decoder has to fill in the fourth byte of each pixel; 255
    // makes the first one opaque.
    EXPECT_EQ(material.albedo_texture->rgba()[3], 255);
}

TEST(GltfLoader, ModelWithoutMeshHasPlainNodes) {
    const auto scene = load(model_fixtures::no_mesh());
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->nodes().size(), 2u);
    EXPECT_EQ(scene->nodes()[1].name, "Empty");
    EXPECT_FALSE(scene->nodes()[1].mesh);
}

// Every broken file is reported once, with its path, and yields no model.
TEST(GltfLoader, BrokenFilesAreReportedOnceAndLoadAsMissing) {
    const TempDir dir;
    // load is given paths relative to this root, and the message is expected to repeat the path as
    // it was given, without the temporary folder.
    const ScopedAssetRoot root(dir.path());
    const struct {
        const char* file;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"truncated.glb", model_fixtures::truncated()},
        {"not_gltf.glb", model_fixtures::not_gltf()},
        {"accessor_past_buffer.glb", model_fixtures::accessor_past_buffer()},
        {"view_past_buffer.glb", model_fixtures::view_past_buffer()},
        {"index_past_vertices.glb", model_fixtures::index_past_vertices()},
        {"empty.glb", {}},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.file);
        const std::string path = std::string("assets/models/") + broken.file;
        GlbWriter::save_bytes(dir.path() / path, broken.bytes);
        testing::internal::CaptureStdout();
        const auto scene = GltfLoader::load(path);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(scene);
        // The first and last places of the path agree when it occurs once, but also when it is
        // absent, as both are then npos. The next check rules out the second case.
        EXPECT_EQ(out.find(path), out.rfind(path)) << out;
        EXPECT_NE(out.find("Model load failed: " + path), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST(GltfLoader, LoadsFromTheAssetRoot) {
    const TempDir dir;
    const ScopedAssetRoot root(dir.path());
    model_fixtures::box(glm::vec3(1)).save(dir.path() / "assets/models/cube.glb");
    EXPECT_TRUE(AssetRoot::exists("assets/models/cube.glb"));
    EXPECT_FALSE(AssetRoot::exists("assets/models/missing.glb"));
    EXPECT_FALSE(AssetRoot::exists("assets/models")) << "a directory is not an asset";
    const auto scene = GltfLoader::load("assets/models/cube.glb");
    ASSERT_TRUE(scene);
    // The scene takes its name from the file, without folder or extension.
    EXPECT_EQ(scene->name(), "cube");
}

// Damaged copies of a good model (bytes changed, cut, numbers in the document bent)
// load or fail, and never crash or hand back a model that indexes out of its data.
TEST(GltfLoader, DamagedFilesNeverCrash) {
    const GlbWriter nested = model_fixtures::nested();
    const std::vector<std::uint8_t> good = nested.bytes();
    // A fixed start value gives the same 400 damaged files on each run, so a failure can be
    // repeated.
    std::uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so the top 31 bits are
        // used. The multiplication is meant to wrap, which is well defined for unsigned numbers.
        return static_cast<std::size_t>(state >> 33);
    };
    int loaded = 0, failed = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> bytes = good;
        // One to four bytes are changed; two changes may hit the same place, and a new value may
        // equal the old one, so a round can leave the file as it was.
        const int changes = 1 + static_cast<int>(next() % 4);
        for (int c = 0; c < changes; ++c)
            bytes[next() % bytes.size()] = next() & 0xFF;
        // Rounds 0, 5, 10 and so on, 80 of the 400, are also cut. The remainder makes the new
        // length smaller than the old one, and it can be 0.
        if (round % 5 == 0) bytes.resize(next() % bytes.size());
        std::string error;
        const auto scene = GltfLoader::load_from_memory(bytes, "Damaged", error);
        if (!scene) {
            EXPECT_FALSE(error.empty());
            ++failed;
            continue;
        }
        ++loaded;
        for (const ModelScene::Node& node : scene->nodes()) {
            if (!node.mesh) continue;
            for (const Mesh::Surface& surface : node.mesh->surfaces) {
                for (const std::uint32_t index : surface.indices) {
                    // An index equal to the number of vertices is already out of range: with 24
                    // vertices the last good one is 23. ASSERT stops at the first bad index
                    // instead of reporting thousands.
                    ASSERT_LT(index, surface.vertices.size());
                }
            }
        }
        // The nodes are built and dropped at once; the point is that a damaged scene which loaded
        // can also be instantiated without a crash.
        scene->instantiate();
    }
    // Both counts must be above zero, or the loop would have tried just one of the two outcomes
    // and proved nothing about the other.
    EXPECT_GT(failed, 0);
    EXPECT_GT(loaded, 0) << "some changes land in padding or values and still load";
}

TEST(GltfLoader, OutOfRangeIndicesInTheDocumentAreRejected) {
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(nlohmann::json&);
    } cases[] = {
        {"node names a missing mesh", [](nlohmann::json& j) { j["nodes"][0]["mesh"] = 40; }},
        {"child index out of range", [](nlohmann::json& j) { j["nodes"][2]["children"] = {9}; }},
        {"node is its own child", [](nlohmann::json& j) { j["nodes"][2]["children"] = {2}; }},
        {"primitive names a missing material",
         [](nlohmann::json& j) { j["meshes"][0]["primitives"][0]["material"] = 7; }},
        {"accessor names a missing view",
         [](nlohmann::json& j) { j["accessors"][0]["bufferView"] = 99; }},
        {"view names a missing buffer",
         [](nlohmann::json& j) { j["bufferViews"][0]["buffer"] = 3; }},
        {"view offset past the buffer",
         [](nlohmann::json& j) { j["bufferViews"][1]["byteOffset"] = 1 << 20; }},
        {"accessor offset past its view",
         [](nlohmann::json& j) { j["accessors"][1]["byteOffset"] = 4096; }},
        {"positions are not floats",
         [](nlohmann::json& j) { j["accessors"][0]["componentType"] = 5121; }},
        {"scene names a missing node", [](nlohmann::json& j) { j["scenes"][0]["nodes"] = {12}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new writer for each case keeps one case's damage out of the next, so a rejection comes
        // from the edit named in the trace.
        GlbWriter writer = model_fixtures::nested();
        c.damage(writer.json());
        std::string error;
        // The bytes are taken after the edit, so the file carries the changed document. What is
        // tested is the loader's check of a value, not its handling of a torn file.
        EXPECT_FALSE(GltfLoader::load_from_memory(writer.bytes(), "Broken", error));
        EXPECT_FALSE(error.empty());
    }
}
