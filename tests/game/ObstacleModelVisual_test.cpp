/*
 * Tests how Obstacle turns a loaded model into a visual and how it tints the model's materials.
 * Small GLB models are built in memory, loaded through GltfLoader and passed to make_model_visual,
 * which returns a wrapper whose first child is the model root. The wrapper carries the turn, while
 * the root carries the scale and the offset that centres the model. The later tests call the
 * material cache directly to fix its key, its emission and roughness rules, and the sharing of
 * copies. That cache is static, so the fixture empties it after each test.
 */
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/core/BasisParts.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Texture.h"
#include "game/Obstacle.h"
#include "support/ModelFixtures.h"

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed load
// still reports the loader's error text.
std::shared_ptr<ModelScene> load(const GlbWriter& writer) {
    std::string error;
    auto scene = GltfLoader::load_from_memory(writer.bytes(), "Model", error);
    EXPECT_TRUE(scene) << error;
    return scene;
}

void expect_vec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Node3D& model_root(Node3D& wrapper) {
    return *wrapper.child(0)->as_node3d();
}

class ModelFitting : public testing::Test {
protected:
    // Without this, tinted copies made by one test would still be counted by material_cache_size
    // in the next.
    void TearDown() override { Obstacle::clear_class_caches(); }
};

}  // namespace

// The scale is the target divided by the longest side, so a 1 x 1 x 4 box with target 2 gets 2 / 4
// = 0.5. Alignment then turns that side onto X. On a tie, Y wins over X and Z, and X tied with Z
// still gets the turn about Y.
TEST_F(ModelFitting, LongestSideAndAlignment) {
    const glm::mat3 none(1.0f);
    const glm::mat3 about_z = basis::rotation_z(glm::half_pi<float>());
    const glm::mat3 about_y = basis::rotation_y(glm::half_pi<float>());
    const struct {
        const char* name;
        glm::vec3 size;
        float target;
        float scale;
        glm::mat3 turn;
    } cases[] = {
        {"tall box: Y longest, turned about Z", {1, 2.6f, 1}, 2.6f, 1.0f, about_z},
        {"cube: Y wins the tie", {1, 1, 1}, 2.0f, 2.0f, about_z},
        {"X and Z tie above Y: about Y", {2, 1, 2}, 1.0f, 0.5f, about_y},
        {"Z longest: about Y", {1, 1, 4}, 2.0f, 0.5f, about_y},
        {"X strictly longest: no turn", {3, 1, 1}, 1.5f, 0.5f, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is placed away from the origin so that the centring check below has an offset to
        // remove.
        const auto scene = load(model_fixtures::box(c.size, {2.0f, -1.0f, 0.5f}));
        const auto wrapper = Obstacle::make_model_visual(*scene, c.target, 0.3f, true);
        ASSERT_EQ(wrapper->child_count(), 1u);
        Node3D& root = model_root(*wrapper);
        expect_vec(basis::get_scale(root.basis()), glm::vec3(c.scale));
        // The turn is expected on the wrapper, compared column by column, while the scale checked
        // above sits on the root.
        for (int col = 0; col < 3; ++col)
            expect_vec(wrapper->basis()[col], c.turn[col]);
        // Centred on the wrapper, longest side at the target length.
        const AABB fitted = Obstacle::_combined_aabb(*wrapper, Transform3D{});
        expect_vec(fitted.center(), glm::vec3(0.0f));
        const float longest = std::max({fitted.size.x, fitted.size.y, fitted.size.z});
        EXPECT_NEAR(longest, c.target, 1e-4f);
        if (c.turn != none) {
            EXPECT_NEAR(fitted.size.x, c.target, 1e-4f) << "long side along X";
        }
    }
}

// Scale is 1.3 / 2.6 = 0.5. The box runs from the origin to (1, 2.6, 1), so its centre (0.5, 1.3,
// 0.5), scaled and negated, gives the expected position.
TEST_F(ModelFitting, WithoutAlignmentTheWrapperIsNotTurned) {
    const auto scene = load(model_fixtures::box({1, 2.6f, 1}));
    const auto wrapper = Obstacle::make_model_visual(*scene, 1.3f);
    EXPECT_EQ(wrapper->basis(), glm::mat3(1.0f));
    expect_vec(basis::get_scale(model_root(*wrapper).basis()), glm::vec3(0.5f));
    expect_vec(model_root(*wrapper).position(), {-0.25f, -0.65f, -0.25f});
}

// A vec3 target fits each axis by itself: 3 / 2 = 1.5 on X and 2.2 / 1 = 2.2 on Z. The flat Y axis
// has no size to divide by.
TEST_F(ModelFitting, PerAxisTargetAndFlatModel) {
    const auto flat = load(model_fixtures::box({2, 0, 1}, {1, 0, 0}));
    const auto wrapper = Obstacle::make_model_visual(*flat, glm::vec3(3.0f, 0.7f, 2.2f), 0.6f);
    Node3D& root = model_root(*wrapper);
    // Height 0 keeps a factor of 1.
    expect_vec(basis::get_scale(root.basis()), {1.5f, 1.0f, 2.2f});
    // The box centre (2, 0, 0.5) scaled axis by axis and negated.
    expect_vec(root.position(), {-3.0f, 0.0f, -1.1f});
}

// With no mesh there is nothing to measure, so both forms of the target must cope with a box of
// size zero instead of dividing by it.
TEST_F(ModelFitting, ModelWithoutMeshMeasuresEmpty) {
    const auto empty = load(model_fixtures::no_mesh());
    const std::unique_ptr<Node3D> instance = empty->instantiate();
    const AABB box = Obstacle::_combined_aabb(*instance, Transform3D{});
    EXPECT_EQ(box.position, glm::vec3(0.0f));
    EXPECT_EQ(box.size, glm::vec3(0.0f));

    // One number: the root is neither scaled nor moved.
    const auto single = Obstacle::make_model_visual(*empty, 2.0f);
    EXPECT_EQ(model_root(*single).transform(), Transform3D{});
    // A triple: every factor is 1 and the position zero.
    const auto triple = Obstacle::make_model_visual(*empty, glm::vec3(3.0f, 0.7f, 2.2f));
    expect_vec(basis::get_scale(model_root(*triple).basis()), glm::vec3(1.0f));
    EXPECT_EQ(model_root(*triple).position(), glm::vec3(0.0f));
}

TEST_F(ModelFitting, CombinedBoxWalksNestedTransforms) {
    const auto nested = load(model_fixtures::nested());
    const std::unique_ptr<Node3D> instance = nested->instantiate();
    const AABB box = Obstacle::_combined_aabb(*instance, Transform3D{});
    // Base 2 × 1 × 2 at the origin; the tip, turned 90° about Y and doubled, spans
    // x 0..1, y 1..2, z -3..-2.
    expect_vec(box.position, {0.0f, 0.0f, -3.0f});
    // The union of both parts runs over x 0..2, y 0..2 and z -3..2, which makes the depth 5.
    expect_vec(box.size, {2.0f, 2.0f, 5.0f});
    // The root's own transform takes part.
    instance->set_position({10.0f, 0.0f, 0.0f});
    expect_vec(Obstacle::_combined_aabb(*instance, Transform3D{}).position, {10.0f, 0.0f, -3.0f});
}

// The key joins the source material's id, the emission energy and the tint's red, green and blue,
// the numbers with three decimals. Tints or energies that print alike therefore share a copy.
TEST_F(ModelFitting, CacheKeyFormat) {
    const Material material;
    const std::string key = Obstacle::_material_key(material, 0.32f, {0.55f, 0.5f, 0.65f, 1.0f});
    EXPECT_EQ(key, std::to_string(material.resource_id()) + "|0.320|0.550_0.500_0.650");
}

TEST_F(ModelFitting, TintsThatShareAKeyShareACopy) {
    const auto source = std::make_shared<Material>();
    const struct {
        glm::vec4 a, b;
        bool shared;
    } cases[] = {
        {{1, 1, 1, 1}, {1, 1, 1, 0.2f}, true},                    // alpha is not in the key
        {{0.5f, 0.2f, 0.1f, 1}, {0.5004f, 0.2f, 0.1f, 1}, true},  // same to three decimals
        {{0.5f, 0.2f, 0.1f, 1}, {0.501f, 0.2f, 0.1f, 1}, false},
    };
    for (const auto& c : cases) {
        // Compares pointers, so shared means the very same material object. For example 0.5004
        // prints as 0.500 and hits the first entry, while 0.501 makes a new one.
        EXPECT_EQ(Obstacle::_cached_material(source, 0.6f, c.a) ==
                      Obstacle::_cached_material(source, 0.6f, c.b),
                  c.shared);
    }
    // The energy is part of the key too: 0.600 and 0.610 give separate copies.
    EXPECT_NE(Obstacle::_cached_material(source, 0.6f, glm::vec4(1)),
              Obstacle::_cached_material(source, 0.61f, glm::vec4(1)));
}

// Three outcomes are covered. A source with an emission texture keeps its own glow colour and
// texture, with its energy raised from 1.0 to 1.6. Without one, energies of 0.4 and 0.6 make the
// copy glow in the tint, using the albedo texture if there is one. At 0.32 or 0 such a copy does
// not glow, even if its source did.
TEST_F(ModelFitting, TintedCopyEmissionRules) {
    const auto texture = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{1, 2, 3, 4});
    const auto glow_texture =
        std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{9, 9, 9, 9});
    const auto plain = std::make_shared<Material>();
    plain->albedo_texture = texture;
    plain->albedo_color = {0.2f, 0.3f, 0.4f, 1.0f};
    const auto textured_glow = std::make_shared<Material>();
    textured_glow->emission_enabled = true;
    textured_glow->emission_color = {1.0f, 0.5f, 0.0f};
    textured_glow->emission_texture = glow_texture;
    textured_glow->emission_energy = 1.0f;
    const auto untextured_glow = std::make_shared<Material>();
    untextured_glow->emission_enabled = true;
    untextured_glow->emission_color = {1.0f, 0.5f, 0.0f};

    const glm::vec4 tint(0.35f, 0.9f, 1.0f, 1.0f);
    const struct {
        const char* name;
        std::shared_ptr<Material> source;
        float energy;
        bool on;
        glm::vec3 color;
        std::shared_ptr<Texture> texture;
        float result_energy;
    } cases[] = {
        {"0.4 turns tinted emission on", plain, 0.4f, true, glm::vec3(tint), texture, 0.4f},
        {"0.32 leaves it off", plain, 0.32f, false, {}, nullptr, 0.0f},
        {"emission texture kept, at least 1.6",
         textured_glow,
         0.32f,
         true,
         {1.0f, 0.5f, 0.0f},
         glow_texture,
         1.6f},
        {"untextured emission lost at 0", untextured_glow, 0.0f, false, {}, nullptr, 0.0f},
        {"untextured emission tinted at 0.6", untextured_glow, 0.6f, true, glm::vec3(tint), nullptr,
         0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto copy = Obstacle::_cached_material(c.source, c.energy, tint);
        EXPECT_NE(copy, c.source);
        EXPECT_EQ(copy->albedo_color, tint) << "the tint replaces the base colour";
        EXPECT_EQ(copy->albedo_texture, c.source->albedo_texture) << "textures are shared";
        EXPECT_EQ(copy->emission_enabled, c.on);
        // When emission is off, the remaining expected values are only placeholders and are not
        // compared.
        if (!c.on) continue;
        EXPECT_EQ(copy->emission_color, c.color);
        EXPECT_EQ(copy->emission_texture, c.texture);
        EXPECT_FLOAT_EQ(copy->emission_energy, c.result_energy);
    }
    // Sources may be shared by other users of the model, so tinting has to work on a copy.
    EXPECT_TRUE(untextured_glow->emission_enabled) << "the source is never changed";
}

// The factor is 0.6, as in 0.9 to 0.54, but the result is held in a range: 0.1 gives 0.14 instead
// of 0.06, and 1.5 gives 0.66 instead of 0.9.
TEST_F(ModelFitting, RoughnessIsScaledAndClamped) {
    const struct {
        float source, copy;
    } cases[] = {{0.9f, 0.54f}, {1.0f, 0.6f}, {0.1f, 0.14f}, {1.5f, 0.66f}};
    for (const auto& c : cases) {
        const auto source = std::make_shared<Material>();
        source->roughness = c.source;
        EXPECT_NEAR(Obstacle::_cached_material(source, 0.0f, glm::vec4(1))->roughness, c.copy,
                    1e-5f);
    }
}

TEST_F(ModelFitting, InstancesOfOneModelShareTheirTintedCopies) {
    const auto scene = load(model_fixtures::nested());
    const auto first =
        Obstacle::make_model_visual(*scene, 2.4f, 0.6f, false, {1.0f, 0.35f, 0.8f, 1});
    const auto second =
        Obstacle::make_model_visual(*scene, 2.4f, 0.6f, false, {1.0f, 0.35f, 0.8f, 1});
    auto* a = first->get_node_as<MeshInstance3D>("Model/Base");
    auto* b = second->get_node_as<MeshInstance3D>("Model/Base");
    ASSERT_TRUE(a && b);
    // Stops here if there is no override, since the next line reads the first entry.
    ASSERT_EQ(a->surface_overrides.size(), 1u);
    EXPECT_EQ(a->surface_overrides[0], b->surface_overrides[0]);
    // The tinted copy is attached to the instance as an override, so the shared mesh keeps its own
    // material.
    EXPECT_NE(a->material_for_surface(0), a->mesh->surfaces[0].material.get());
    EXPECT_EQ(a->mesh, b->mesh) << "the mesh is never copied or changed";
    // Base and tip share one source material, so one copy serves the whole model.
    EXPECT_EQ(Obstacle::material_cache_size(), 1u);
    Obstacle::clear_class_caches();
    EXPECT_EQ(Obstacle::material_cache_size(), 0u);
}
