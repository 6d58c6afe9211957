// What the main scene sets up to light and draw the world, per rendering profile.
#include <gtest/gtest.h>

#include "engine/platform/SystemInfo.h"
#include "engine/render/Environment.h"
#include "engine/render/Light3D.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Sky.h"
#include "engine/render/WorldEnvironment.h"
#include "game/GameManager.h"
#include "game/shaders/sky.glsl.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"

namespace {

// One row of expected settings for a rendering profile; GetParam() hands a row to each TEST_P
// below.
struct Profile : NamedCase<Profile> {
    RenderProfile profile;
    float render_scale;
    int msaa_samples;
    int max_fps;
    // One flag stands for two settings: it is compared with the key light's shadow_enabled and
    // with the environment's glow_enabled, so a profile that switched only one of them would fail.
    bool shadows_and_glow;
    int sky_size;
};

// The desktop row reads its sky size from a freshly built Sky, so it expects the class default
// whatever that is, while the phone row expects a fixed 128.
const Profile PROFILES[] = {
    {"Desktop", RenderProfile::DESKTOP, 1.0f, 2, 120, true, Sky(std::string()).cubemap_size},
    {"Phone", RenderProfile::PHONE, 0.7f, 1, 60, false, 128},
};

struct WorldLook : ::testing::TestWithParam<Profile> {
    HeadlessScene scene;
    // scene has to be declared first, since this initializer uses its root and its renderer. The
    // unique_ptr is handed to the tree, which owns the game; this member only refers to it.
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>(
        GameManager::Options{.view = &scene.runtime.renderer(), .profile = GetParam().profile}));
    // The cast is not checked at run time, so it relies on the headless runtime supplying a
    // NullRenderer.
    const NullRenderer& view = static_cast<const NullRenderer&>(scene.runtime.renderer());

    const DirectionalLight3D& light(const char* name) {
        // A missing child and a child of another type both end up as null here, so both are
        // reported under the light's name.
        const auto* found = dynamic_cast<const DirectionalLight3D*>(game.find_child(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    const Environment& environment() {
        const auto* world =
            dynamic_cast<const WorldEnvironment*>(game.find_child("WorldEnvironment"));
        EXPECT_TRUE(world && world->environment);
        return *world->environment;
    }
};

// Compares component by component. A tolerance of 0 accepts only equal values, which suits colours
// copied as they are; directions that went through a rotation get 1e-3.
void expect_near(const glm::vec3& got, const glm::vec3& expected, float tolerance) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], expected[i], tolerance) << "component " << i;
}

TEST_P(WorldLook, TunesTheRendererAndTheLoop) {
    EXPECT_EQ(game.profile(), GetParam().profile);
    EXPECT_FLOAT_EQ(view.render_scale(), GetParam().render_scale);
    EXPECT_EQ(view.msaa_samples(), GetParam().msaa_samples);
    EXPECT_EQ(scene.tree.max_fps(), GetParam().max_fps);
}

TEST_P(WorldLook, KeyLightShinesDownAndAwayAndFillLightBack) {
    const DirectionalLight3D& key = light("StarLight");
    const DirectionalLight3D& fill = light("FillLight");
    // The basis turns local -Z into the direction of the light. A y of -0.766 is -sin 50°, so the
    // key light points 50° below the horizon; the fill light's -0.342 makes 20°, with z of the
    // opposite sign.
    expect_near(key.global_transform().basis * glm::vec3(0, 0, -1), {0.369f, -0.766f, -0.527f},
                1e-3f);
    expect_near(fill.global_transform().basis * glm::vec3(0, 0, -1), {-0.470f, -0.342f, 0.814f},
                1e-3f);
    expect_near(key.color, {0.85f, 0.9f, 1.0f}, 0.0f);
    EXPECT_FLOAT_EQ(key.energy, 1.35f);
    expect_near(fill.color, {1.0f, 0.72f, 0.55f}, 0.0f);
    EXPECT_FLOAT_EQ(fill.energy, 0.45f);
    EXPECT_FALSE(fill.shadow_enabled);
    EXPECT_EQ(key.shadow_enabled, GetParam().shadows_and_glow);
    EXPECT_FLOAT_EQ(key.shadow_max_distance, 45.0f);
    EXPECT_FLOAT_EQ(key.shadow_bias, 0.04f);
    EXPECT_FLOAT_EQ(key.shadow_blur, 1.2f);
}

TEST_P(WorldLook, EnvironmentHasTheStarSkyFogGlowAndGrading) {
    const Environment& env = environment();
    // ASSERT stops the test here, because the next lines dereference the sky.
    ASSERT_NE(env.sky, nullptr);
    EXPECT_EQ(env.sky->code(), shaders::sky);
    EXPECT_EQ(env.sky->cubemap_size, GetParam().sky_size);
    EXPECT_EQ(env.tonemap_mode, Environment::ToneMapper::FILMIC);
    expect_near(env.ambient_light_color, {0.34f, 0.32f, 0.5f}, 0.0f);
    EXPECT_FLOAT_EQ(env.ambient_light_energy, 0.26f);
    EXPECT_EQ(env.glow_enabled, GetParam().shadows_and_glow);
    EXPECT_FLOAT_EQ(env.glow_intensity, 0.55f);
    EXPECT_FLOAT_EQ(env.glow_bloom, 0.04f);
    EXPECT_TRUE(env.fog_enabled);
    EXPECT_FLOAT_EQ(env.fog_density, 0.024f);
    expect_near(env.fog_light_color, {0.28f, 0.22f, 0.42f}, 0.0f);
    EXPECT_FLOAT_EQ(env.fog_sky_affect, 0.0f);
    EXPECT_TRUE(env.adjustment_enabled);
    EXPECT_FLOAT_EQ(env.adjustment_brightness, 0.99f);
    EXPECT_FLOAT_EQ(env.adjustment_contrast, 1.12f);
    EXPECT_FLOAT_EQ(env.adjustment_saturation, 1.32f);
}

// Three tests over two rows give six cases.
INSTANTIATE_TEST_SUITE_P(Profiles, WorldLook, ::testing::ValuesIn(PROFILES), CaseName());

// Without a named profile the platform's own is taken: this build is a desktop one.
TEST(WorldLookDefault, IsTheDesktopOffAMobilePlatform) {
    HeadlessScene scene;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    EXPECT_EQ(game.profile(),
              SystemInfo::is_mobile_platform() ? RenderProfile::PHONE : RenderProfile::DESKTOP);
    EXPECT_EQ(scene.tree.max_fps(), 120);
}

}  // namespace
