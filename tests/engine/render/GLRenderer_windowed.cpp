/*
 * Draws small scenes in a real window and judges the renderer by the pixels and counters that come
 * back. The fixture opens the window and renderer; a test calls build_stage(), adds nodes, draws
 * with frame() and looks up pixels where on_screen() projects known world points. Tests of an
 * effect mostly draw the same scene with and without it and compare the two images. The tree,
 * camera and environment stay alive between frames, so a change made to them shows in the next
 * one.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/platform/Window.h"
#include "engine/render/CPUParticles3D.h"
#include "engine/render/Camera3D.h"
#include "engine/render/Environment.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Light3D.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "engine/render/Sky.h"
#include "engine/render/SurfaceShader.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldEnvironment.h"
#include "support/CaseName.h"

namespace {

// The window, the captures and the projections all share this size, so a projected point can be
// used directly as a pixel position.
constexpr glm::ivec2 VIEW{320, 240};
// Given as display values, which the plain background must reproduce: times 255 it is about 25, 51
// and 102.
const glm::vec3 BACKGROUND{0.1f, 0.2f, 0.4f};

// Channels are 8-bit values held as int, so sums and differences cannot wrap. Brightness runs from
// 0 to 765, and the margins in the tests are on that scale.
struct Pixel {
    int r, g, b;
    int brightness() const { return r + g + b; }
};

// Rows run from the top, four bytes to a pixel. Fractions are cut off, and the point must lie
// inside the image: in a 320 wide image (2, 2) starts at byte (2 * 320 + 2) * 4 = 2568.
Pixel pixel_at(const Image& image, glm::vec2 point) {
    const int x = static_cast<int>(point.x), y = static_cast<int>(point.y);
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

// The colour is in 0..1 and the tolerance in 8-bit steps: 0.247 stands for about 63, and a
// tolerance of 2 accepts 61 to 64.
void expect_color(const Pixel& pixel, const glm::vec3& color, int tolerance, const char* what) {
    EXPECT_NEAR(pixel.r, color.r * 255, tolerance) << what;
    EXPECT_NEAR(pixel.g, color.g * 255, tolerance) << what;
    EXPECT_NEAR(pixel.b, color.b * 255, tolerance) << what;
}

// Creates the folder on demand, so a test can save its picture without any setup.
std::string output_path(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ZARVEL_BUILD_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// An opaque material with the other fields at their defaults. It is shared, so a test can keep the
// pointer and change the material after a mesh has taken it.
std::shared_ptr<Material> lit(glm::vec3 albedo) {
    auto material = std::make_shared<Material>();
    material->albedo_color = glm::vec4(albedo, 1.0f);
    return material;
}

// Members are destroyed in reverse order, so the renderer goes before the window it was built on,
// and both go before the tree. The camera is owned by the tree and stays null until build_stage()
// runs.
struct RenderFixture : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
    Camera3D* camera = nullptr;

    void SetUp() override { open({}); }

    // May be called again to replace the window. The old renderer is dropped first, because it was
    // made for the old window. The size is forced to VIEW whatever the caller's options say, and a
    // failed ASSERT returns from this function only.
    void open(WindowOptions options) {
        renderer.reset();
        window.reset();
        options.size = VIEW;
        options.resizable = false;
        options.vsync = false;
        std::string error;
        window = Window::open(options, error);
        ASSERT_NE(window, nullptr) << error;
        renderer = std::make_unique<GLRenderer>(*window);
        ASSERT_TRUE(renderer->ready()) << renderer->error();
    }

    // Call this once, before on_screen() or anything else that needs the camera. The weak ambient
    // light keeps faces turned from a light above black. The environment node keeps its default
    // name, by which tests fetch it again.
    void build_stage() {
        auto environment = std::make_shared<Environment>();
        environment->background_color = BACKGROUND;
        environment->ambient_light_color = {1, 1, 1};
        environment->ambient_light_energy = 0.15f;
        tree.root().create_child<WorldEnvironment>().environment = environment;
        camera = &tree.root().create_child<Camera3D>();
        camera->set_position({0, 2.5f, 6});
        camera->look_at({0, 0, 0});
    }

    // A grey floor with its top at y = 0.
    void add_floor() {
        auto& floor = tree.root().create_child<MeshInstance3D>("Floor");
        floor.mesh = primitives::box({.size = {8, 0.2f, 8}}, lit({0.8f, 0.8f, 0.8f}));
        // The box is centred on its position, so half of its 0.2 thickness goes below zero.
        floor.set_position({0, -0.1f, 0});
    }

    // The given sky behind an empty stage, seen from the origin down +X.
    Environment& sky_down_plus_x(const std::string& source) {
        // Finds the node by the name it got in build_stage(), which must have run. The reference
        // returned points into the shared environment, so later changes through it reach the next
        // frame.
        Environment& environment =
            *tree.root().get_node_as<WorldEnvironment>("WorldEnvironment")->environment;
        environment.sky = std::make_shared<Sky>(source, 256);
        camera->set_position({0, 0, 0});
        camera->set_basis(glm::mat3(1.0f));
        camera->look_at({1, 0, 0});
        return environment;
    }

    // A box hanging over the floor's point (-1.5, 0, 0).
    MeshInstance3D& add_box_over_floor() {
        auto& box = tree.root().create_child<MeshInstance3D>("Box");
        box.mesh = primitives::box({.size = {1, 1, 1}}, lit({0.8f, 0.8f, 0.8f}));
        // Its underside is at y = 1, which leaves the floor below in view of the camera and puts
        // its shadow, under a light from straight above, right beneath it.
        box.set_position({-1.5f, 1.5f, 0});
        return box;
    }

    // The image is captured after the swap, as a caller would do it. GL errors are checked right
    // after the render, before the swap and capture can add their own. A failed capture is
    // reported and gives an empty image.
    Image frame(float fraction = 1.0f) {
        renderer->render(tree, fraction);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        window->swap();
        auto image = renderer->capture();
        EXPECT_TRUE(image.has_value());
        return image ? *image : Image{};
    }

    // What the window holds before the swap, top row first, alpha 255.
    Image back_buffer() const {
        Image image;
        image.width = VIEW.x;
        image.height = VIEW.y;
        image.rgba.resize(static_cast<std::size_t>(VIEW.x) * VIEW.y * 4);
        // Framebuffer 0 is the window itself; another one may still be bound for reading after the
        // render.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, VIEW.x, VIEW.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        Image flipped = image;
        const std::size_t row = static_cast<std::size_t>(VIEW.x) * 4;
        for (int y = 0; y < VIEW.y; ++y) {
            // GL returns the bottom row first, so output row 0 takes input row 239.
            std::copy_n(image.rgba.begin() + (VIEW.y - 1 - y) * row, row,
                        flipped.rgba.begin() + y * row);
        }
        // Starts at byte 3 and steps by 4, touching alpha alone, so whatever the window stores
        // there does not count in a comparison.
        for (std::size_t i = 3; i < flipped.rgba.size(); i += 4)
            flipped.rgba[i] = 255;
        return flipped;
    }

    // Uses the camera as it is at the time of the call, offsets included. A point taken before the
    // camera moves keeps the old projection.
    glm::vec2 on_screen(const glm::vec3& world) const {
        return camera->unproject_position(world, glm::vec2(VIEW));
    }
};

}  // namespace

TEST_F(RenderFixture, DrawsALitBoxAndAnEmissiveSphere) {
    build_stage();
    auto& light = tree.root().create_child<DirectionalLight3D>();
    // A pitch of minus a quarter turn takes the light from its forward direction to straight down,
    // so the box's top is lit and its front gets ambient light alone.
    light.set_basis(basis::from_euler(-1.5707963f, 0.0f));  // straight down
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    box.mesh = primitives::box({.size = {1.6f, 1.6f, 1.6f}}, lit({0.8f, 0.8f, 0.8f}));
    box.set_position({-1.3f, 0, 0});
    auto& sphere = tree.root().create_child<MeshInstance3D>("Sphere");
    auto glow = lit({0, 0, 0});
    glow->emission_enabled = true;
    glow->emission_color = {1.0f, 0.3f, 0.1f};
    sphere.mesh = primitives::sphere({.radius = 0.8f, .height = 1.6f}, glow);
    sphere.set_position({1.3f, 0, 0});

    const Image image = frame();
    ASSERT_EQ(image.width, VIEW.x);
    ASSERT_EQ(image.height, VIEW.y);
    ASSERT_TRUE(image.save_png(output_path("lit_scene.png")));

    // Emission dominates; ambient light off the black surface's sheen adds a little.
    expect_color(pixel_at(image, on_screen({1.3f, 0, 0})), glow->emission_color, 16,
                 "sphere centre");
    expect_color(pixel_at(image, {2, 2}), BACKGROUND, 1, "top-left corner");
    expect_color(pixel_at(image, {VIEW.x - 3, VIEW.y - 3}), BACKGROUND, 1, "bottom-right corner");
    // The box is 1.6 on a side, so the centres of its top and front faces lie 0.8 from its middle
    // along y and z.
    const Pixel top = pixel_at(image, on_screen({-1.3f, 0.8f, 0}));
    const Pixel front = pixel_at(image, on_screen({-1.3f, 0, 0.8f}));
    EXPECT_GT(top.brightness(), front.brightness() + 150)
        << "top " << top.brightness() << " front " << front.brightness();
    EXPECT_GT(front.brightness(), 0) << "ambient light reaches the face turned from the light";
    // One call for each of the two meshes.
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 2);
}

TEST_F(RenderFixture, DrawsAMovingBoxHalfWayBetweenTicksAtFractionOneHalf) {
    build_stage();
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    auto white = lit({1, 1, 1});
    white->unshaded = true;
    box.mesh = primitives::box({.size = {1, 1, 1}}, white);
    box.set_position({-2.5f, 0, 0});
    // The tick makes -2.5 the previous position. The move after it is the current one, so fraction
    // 0.5 draws the box at -2.5 + 0.5 * 5 = 0 and at neither end.
    tree.tick();
    box.set_position({2.5f, 0, 0});

    const Image image = frame(0.5f);
    ASSERT_TRUE(image.save_png(output_path("interpolated_box.png")));
    expect_color(pixel_at(image, on_screen({0, 0, 0})), {1, 1, 1}, 1, "half way");
    expect_color(pixel_at(image, on_screen({-2.5f, 0, 0})), BACKGROUND, 1, "previous tick");
    expect_color(pixel_at(image, on_screen({2.5f, 0, 0})), BACKGROUND, 1, "current tick");

    // A reset drops the previous position, so the same fraction now draws the box where it stands,
    // without a slide from the old place.
    box.reset_physics_interpolation();
    const Image reset = frame(0.5f);
    expect_color(pixel_at(reset, on_screen({2.5f, 0, 0})), {1, 1, 1}, 1, "after a reset");
}

TEST_F(RenderFixture, BlendedAndCulledVariants) {
    build_stage();
    auto& back = tree.root().create_child<MeshInstance3D>("Back");
    auto red = lit({1, 0, 0});
    red->unshaded = true;
    back.mesh = primitives::box({.size = {3, 3, 0.1f}}, red);
    back.set_position({0, 0, -1});
    auto& glass = tree.root().create_child<MeshInstance3D>("Glass");
    auto half = lit({0, 0, 1});
    half->unshaded = true;
    half->blend = Material::Blend::ALPHA;
    // Half opaque over the red slab behind it. The blend mode is set as well, and the mixed pixel
    // shows the two working together.
    half->albedo_color.a = 0.5f;
    glass.mesh = primitives::box({.size = {1, 1, 0.1f}}, half);
    glass.set_position({-0.6f, 0, 0.5f});
    auto& inside_out = tree.root().create_child<MeshInstance3D>("Culled");
    auto front_culled = lit({0, 1, 0});
    front_culled->unshaded = true;
    // The sampled point lies on the near face at z = 1, which is culled; the view passes through
    // it to the inside of the box.
    front_culled->cull = Material::Cull::FRONT;
    inside_out.mesh = primitives::box({.size = {1, 1, 1}}, front_culled);
    inside_out.set_position({0.8f, 0, 0.5f});

    const Image image = frame();
    ASSERT_TRUE(image.save_png(output_path("variants.png")));
    // Half red and half blue in linear light: 0.5 is 188 on the display.
    const Pixel mixed = pixel_at(image, on_screen({-0.6f, 0, 0.55f}));
    EXPECT_NEAR(mixed.r, 188, 2);
    EXPECT_NEAR(mixed.b, 188, 2);
    // With front faces culled only the far inner walls show, still green.
    expect_color(pixel_at(image, on_screen({0.8f, 0, 1.0f})), {0, 1, 0}, 1, "back faces");
}

TEST_F(RenderFixture, TexturesAreSampledAsColours) {
    build_stage();
    auto& quad = tree.root().create_child<MeshInstance3D>("Quad");
    auto material = lit({1, 1, 1});
    material->unshaded = true;
    // A single texel makes the result independent of where the face is sampled. The white albedo
    // multiplies it by one, so bytes 200, 100 and 50 must survive the way to linear light and
    // back.
    material->albedo_texture =
        std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{200, 100, 50, 255});
    material->albedo_texture->mipmaps = false;
    quad.mesh = primitives::box({.size = {2, 2, 2}}, material);
    const Image image = frame();
    expect_color(pixel_at(image, on_screen({0, 0, 1})), {200 / 255.0f, 100 / 255.0f, 50 / 255.0f},
                 2, "texel");
}

TEST_F(RenderFixture, FreeingAResourceReleasesItsGpuCopy) {
    build_stage();
    auto texture = std::make_shared<Texture>(2, 2, std::vector<std::uint8_t>(16, 255));
    auto material = lit({1, 1, 1});
    material->albedo_texture = texture;
    auto& instance = tree.root().create_child<MeshInstance3D>("Box");
    // From here the mesh holds the material, which holds the texture, so the instance alone keeps
    // all three alive once the local pointers are gone.
    instance.mesh = primitives::box({}, material);
    frame();
    EXPECT_EQ(renderer->gpu_mesh_count(), 1u);
    EXPECT_EQ(renderer->gpu_texture_count(), 1u);

    // A fresh mesh every frame, as a rebuilt model would bring: copies do not pile up.
    for (int i = 0; i < 50; ++i) {
        // Assigning drops the last reference to the previous mesh. Its GPU copy must go too, or
        // the count would reach 51.
        instance.mesh = primitives::box({}, material);
        frame();
    }
    EXPECT_EQ(renderer->gpu_mesh_count(), 1u);

    // Every owner has to let go: the two local pointers here, then the instance, which is only
    // queued and is really deleted by flush_deleted(). The counts are read after one more frame.
    material.reset();
    texture.reset();
    instance.queue_free();
    tree.flush_deleted();
    frame();
    EXPECT_EQ(renderer->gpu_mesh_count(), 0u);
    EXPECT_EQ(renderer->gpu_texture_count(), 0u);
}

TEST_F(RenderFixture, AnEditedMeshIsUploadedAgain) {
    build_stage();
    auto& instance = tree.root().create_child<MeshInstance3D>("Box");
    auto white = lit({1, 1, 1});
    white->unshaded = true;
    instance.mesh = primitives::box({.size = {0.2f, 0.2f, 0.2f}}, white);
    // The point is 0.8 from the middle: outside the small box, which reaches 0.1, and inside the
    // grown one, which reaches 1.
    const glm::vec2 edge = on_screen({0.8f, 0, 0});
    expect_color(pixel_at(frame(), edge), BACKGROUND, 1, "small box");
    instance.mesh->surfaces = primitives::box({.size = {2, 2, 2}}, white)->surfaces;
    // The mesh object is the same as before, so its address tells the renderer nothing; this call
    // marks the new contents.
    instance.mesh->mark_changed();
    expect_color(pixel_at(frame(), edge), {1, 1, 1}, 1, "grown box");
    *instance.mesh = *primitives::box({.size = {0.2f, 0.2f, 0.2f}}, white);
    // Assigning a whole mesh needs no call to mark_changed(), although the object is again the
    // same one.
    expect_color(pixel_at(frame(), edge), BACKGROUND, 1, "a mesh assigned over it");
}

TEST_F(RenderFixture, BrokenMeshesAndTexturesDrawNothingOrWhiteButDoNotCrash) {
    build_stage();
    auto broken = std::make_shared<Mesh>();
    // One vertex with indices up to 2, so two of them point past the vertex data.
    broken->surfaces.push_back({{Vertex{}}, {0, 1, 2}, nullptr});
    tree.root().create_child<MeshInstance3D>("Broken").mesh = broken;
    auto material = lit({1, 1, 1});
    material->unshaded = true;
    // A 4 by 4 texture in RGBA takes 64 bytes and this has 3, so it cannot be uploaded as it is.
    material->albedo_texture = std::make_shared<Texture>(4, 4, std::vector<std::uint8_t>(3));
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    box.mesh = primitives::box({.size = {2, 2, 2}}, material);
    tree.root().create_child<MeshInstance3D>("Empty").mesh = std::make_shared<Mesh>();
    const Image image = frame();
    expect_color(pixel_at(image, on_screen({0, 0, 1})), {1, 1, 1}, 1, "stand-in texture");
    // Only the box counts. Neither the mesh with bad indices nor the one without surfaces reaches
    // a draw call.
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 1);
}

TEST_F(RenderFixture, WithoutACameraOnlyTheBackgroundIsDrawn) {
    build_stage();
    // The camera stays in the tree but is no longer the current one. The box is large enough to
    // cover the centre if anything were drawn.
    camera->current = false;
    tree.root().create_child<MeshInstance3D>("Box").mesh = primitives::box({.size = {9, 9, 9}});
    const Image image = frame();
    expect_color(pixel_at(image, {160, 120}), BACKGROUND, 1, "centre");
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 0);
}

TEST_F(RenderFixture, TheOverlayIsDrawnOverTheViewAndCaptured) {
    build_stage();
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    box.mesh = primitives::box({.size = {2, 2, 2}});
    glm::ivec2 overlay_size{0};
    // The callback draws with plain GL calls, and the size it receives is recorded to check it
    // against the view.
    renderer->set_overlay([&](glm::ivec2 size) {
        overlay_size = size;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 40, 30);  // bottom left
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left on: the next frame must still clear all of its view.
    });
    frame();
    // The colour changes between the frames, so a region that the second frame failed to clear
    // would still show the old one.
    const glm::vec3 new_background{0.5f, 0.1f, 0.1f};
    tree.root().get_node_as<WorldEnvironment>("WorldEnvironment")->environment->background_color =
        new_background;
    const Image image = frame();
    EXPECT_EQ(overlay_size, VIEW);
    // GL counts from the bottom and the image from the top: the 30 scissored rows are image rows
    // 210 to 239, and VIEW.y - 5 is 235.
    expect_color(pixel_at(image, {5, VIEW.y - 5}), {1, 1, 0}, 1, "overlay");
    expect_color(pixel_at(image, {5, 5}), new_background, 1, "beside the overlay");
    EXPECT_NE(pixel_at(image, on_screen({0, 0, 1})).brightness(), 0) << "the view under it";
}

TEST_F(RenderFixture, ACaptureAfterTheSwapHoldsWhatTheWindowShowed) {
    build_stage();
    // Sky, glow, tone mapping, saturation and multisampling are all switched on, so the comparison
    // covers the whole chain of passes and not just a plain copy.
    auto environment = tree.root().get_node_as<WorldEnvironment>("WorldEnvironment")->environment;
    environment->sky =
        std::make_shared<Sky>("vec3 sky(vec3 d) { return vec3(0.2, 0.1, 0.5) + d * 0.3; }", 64);
    environment->glow_enabled = true;
    environment->tonemap_mode = Environment::ToneMapper::FILMIC;
    environment->adjustment_enabled = true;
    environment->adjustment_saturation = 1.3f;
    auto glow = lit({0.2f, 0.6f, 0.9f});
    glow->emission_enabled = true;
    glow->emission_color = {1, 0.5f, 0.2f};
    glow->emission_energy = 3.0f;
    tree.root().create_child<MeshInstance3D>("Sphere").mesh = primitives::sphere({}, glow);
    renderer->set_msaa_samples(4);
    renderer->set_overlay([](glm::ivec2) {
        glEnable(GL_SCISSOR_TEST);
        // In image rows this covers 210 to 229 and in columns 10 to 39, so the point checked below
        // at (20, 220) lies inside.
        glScissor(10, 10, 30, 20);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    for (const float scale : {1.0f, 0.7f}) {
        renderer->set_render_scale(scale);
        renderer->render(tree, 1.0f);
        // Must be read between render and swap, since a swap leaves the contents of the back
        // buffer undefined.
        const Image shown = back_buffer();
        window->swap();
        const auto captured = renderer->capture();
        ASSERT_TRUE(captured.has_value());
        // The window's and the capture's 8-bit stores may round a half apart.
        int largest = 0;
        for (std::size_t i = 0; i < shown.rgba.size(); ++i)
            largest = std::max(largest, std::abs(captured->rgba[i] - shown.rgba[i]));
        EXPECT_LE(largest, 1) << "render scale " << scale;
        expect_color(pixel_at(*captured, {20, VIEW.y - 20}), {0, 1, 0}, 0, "the overlay");
    }
}

TEST_F(RenderFixture, WhatLiesOutsideTheViewIsNotDrawnYetCastsItsShadow) {
    build_stage();
    auto& light = tree.root().create_child<DirectionalLight3D>();
    light.set_basis(basis::from_euler(-1.5707963f, 0.0f));  // straight down
    // The shadow pass has its own idea of what matters: a caster above the view is dropped from
    // the picture but still needed in the shadow map.
    light.shadow_enabled = true;
    add_floor();
    const auto box = primitives::box({.size = {1, 1, 1}}, lit({0.8f, 0.8f, 0.8f}));
    // Far above the top of the view, over the floor in it.
    auto& high = tree.root().create_child<MeshInstance3D>("High");
    high.mesh = box;
    high.set_position({-1.5f, 12, 0});
    // Beyond the view and the shadow's reach.
    auto& far = tree.root().create_child<MeshInstance3D>("Far");
    far.mesh = box;
    far.set_position({400, 0, 0});
    // A floor much larger than the view, centred behind the camera, still shows.
    auto& wide = tree.root().create_child<MeshInstance3D>("Wide");
    auto red = lit({1, 0, 0});
    red->unshaded = true;
    wide.mesh = primitives::box({.size = {200, 0.2f, 200}}, red);
    // Its depth of 200 around z = 80 reaches from -20 to 180, so its middle is behind the camera
    // at z = 6 while its front end is in view. The point checked at z = -18 is near that end.
    wide.set_position({0, -3, 80});

    const Image image = frame();
    // Two draws in the view are the floors. The shadow pass has these and the high box, which
    // makes three, and the far box is in neither count.
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 2) << "the floor and the wide floor";
    EXPECT_EQ(renderer->last_frame_stats().shadow_draw_calls, 3) << "and the high box";
    // The floor under the high box must be darker by over 200 of 765, which shows that the undrawn
    // box shades it.
    EXPECT_LT(pixel_at(image, on_screen({-1.5f, 0, 0})).brightness() + 200,
              pixel_at(image, on_screen({1.5f, 0, 0})).brightness());
    expect_color(pixel_at(image, on_screen({0, -3, -18})), {1, 0, 0}, 1, "the wide floor");
}

TEST_F(RenderFixture, TheShadersAlsoRunOnOpenGlEs) {
    WindowOptions options;
    options.gles = true;
    // Replaces the window and renderer that SetUp made. The tree is still bare then, so the stage
    // is built afterwards.
    open(options);
    build_stage();
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    auto white = lit({1, 1, 1});
    white->unshaded = true;
    box.mesh = primitives::box({.size = {1, 1, 1}}, white);
    const Image image = frame();
    expect_color(pixel_at(image, on_screen({0, 0, 0})), {1, 1, 1}, 1, "box");
    expect_color(pixel_at(image, {2, 2}), BACKGROUND, 1, "corner");

    // Every other program too: shadows, sky, glow, a surface shader, multisampling.
    auto& light = tree.root().create_child<DirectionalLight3D>();
    light.shadow_enabled = true;
    auto environment = tree.root().get_node_as<WorldEnvironment>("WorldEnvironment")->environment;
    environment->sky =
        std::make_shared<Sky>("vec3 sky(vec3 d) { return vec3(0.0, 0.0, 1.0); }", 32);
    environment->glow_enabled = true;
    environment->fog_enabled = true;
    // With no fog on the sky, the corner must keep the sky's pure blue although fog is enabled.
    environment->fog_sky_affect = 0.0f;
    auto shaded = lit({1, 1, 1});
    shaded->shader = std::make_shared<SurfaceShader>(
        "void surface(in SurfaceInput point, inout SurfaceData data) { data.emission = vec3(1.0); "
        "}");
    tree.root().create_child<MeshInstance3D>("Shaded").mesh = primitives::sphere({}, shaded);
    renderer->set_msaa_samples(4);
    const Image full = frame();
    expect_color(pixel_at(full, {2, 2}), {0, 0, 1}, 1, "sky");
    // The sphere's shader has a program of its own; a count of one shows that it was built here as
    // well.
    EXPECT_EQ(renderer->surface_program_count(), 1u);
}

TEST_F(RenderFixture, TheWindowReportsAndChangesItsSize) {
    EXPECT_EQ(window->size(), VIEW);
    EXPECT_EQ(window->drawable_size(), VIEW);
    EXPECT_EQ(renderer->view_size(), VIEW);
    // Passes only on a display of exactly this size, so the tests need a screen set up to match.
    EXPECT_EQ(window->screen_size(), glm::ivec2(1280, 1920));
    window->set_size({400, 300});
    EXPECT_EQ(window->size(), glm::ivec2(400, 300));
    // A frame is rendered at the new size before the capture, whose width must then follow the
    // drawable size rather than VIEW.
    renderer->render(tree, 1.0f);
    EXPECT_EQ(renderer->capture()->width, window->drawable_size().x);
}

TEST_F(RenderFixture, ASurfaceShaderShapesTheSurfaceFromItsParametersAndPosition) {
    build_stage();
    auto shader = std::make_shared<SurfaceShader>(R"(
        uniform vec3 left_color;
        void surface(in SurfaceInput point, inout SurfaceData data) {
            data.albedo = vec3(0.0);
            data.emission = point.local_position.x < 0.0 ? left_color : vec3(0.0, 1.0, 0.0);
        }
    )");
    auto material = std::make_shared<Material>();
    // The shader sets the albedo to black and the material takes no light, so the colours seen
    // come from the emission alone.
    material->unshaded = true;
    material->shader = shader;
    material->set_shader_color("left_color", {1.0f, 0.5f, 0.0f});
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    box.mesh = primitives::box({.size = {3, 1, 1}}, material);
    const Image image = frame();
    // The box is 3 wide and centred, so local x runs from -1.5 to 1.5 and the points at -1 and 1
    // are well clear of the colour change at 0.
    expect_color(pixel_at(image, on_screen({-1, 0, 0.5f})), {1.0f, 0.5f, 0.0f}, 2, "left half");
    expect_color(pixel_at(image, on_screen({1, 0, 0.5f})), {0, 1, 0}, 2, "right half");
    EXPECT_EQ(renderer->surface_program_count(), 1u);
    // The shader is held by the material, and the material by the mesh too, so all three pointers
    // must go before its program can be released.
    material.reset();
    box.mesh.reset();
    shader.reset();
    frame();
    EXPECT_EQ(renderer->surface_program_count(), 0u);
}

TEST_F(RenderFixture, ASurfaceShaderThatDoesNotCompileDrawsAsTheStandardMaterial) {
    build_stage();
    auto material = lit({1, 1, 1});
    material->unshaded = true;
    material->shader = std::make_shared<SurfaceShader>("this is not GLSL", "the broken shader");
    tree.root().create_child<MeshInstance3D>("Box").mesh = primitives::box({}, material);
    const Image image = frame();
    expect_color(pixel_at(image, on_screen({0, 0, 0.5f})), {1, 1, 1}, 1, "standard white");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The compiler's own message follows the bracket and differs between drivers.
    EXPECT_EQ(renderer->failure().rfind("cannot build the broken shader (", 0), 0u)
        << renderer->failure();
}

TEST_F(RenderFixture, TheSkyFillsTheBackgroundAlongEachViewDirection) {
    build_stage();
    // Colour = the direction's components, clamped to 0..1.
    sky_down_plus_x("vec3 sky(vec3 direction) { return max(direction, vec3(0.0)); }");
    const Image image = frame();
    ASSERT_TRUE(image.save_png(output_path("sky.png")));
    // Filtering between the cube map's texels leaves a trace of the neighbours.
    expect_color(pixel_at(image, {VIEW.x / 2, VIEW.y / 2}), {1, 0, 0}, 12, "toward +X");
    // This direction normalizes to about (0.89, 0.45, 0), so green must appear above the centre
    // while red stays strong.
    const glm::vec2 up = on_screen({1, 0.5f, 0});
    const Pixel above = pixel_at(image, up);
    EXPECT_GT(above.g, 100) << "up the screen looks up";
    EXPECT_GT(above.r, 200);
}

// At the frame's size the post passes add the sky; a scaled scene has it drawn into it
// as a pass of its own. Either way it shows, and the glow gathers its bright core.
TEST_F(RenderFixture, TheSkyShowsAndGlowsWhetherTheSceneIsScaledOrNot) {
    build_stage();
    // The step gives a disc around +X of about 5.7 degrees, where the cosine is above 0.995, far
    // brighter than white. The rest is a linear 0.05, which shows as 0.247 on the display.
    Environment& environment = sky_down_plus_x(
        "vec3 sky(vec3 d) { return vec3(0.05) + vec3(8.0, 6.0, 4.0) * step(0.995, d.x); }");
    const glm::vec2 core{VIEW.x / 2, VIEW.y / 2};
    const glm::vec2 beside{VIEW.x / 2 + 30, VIEW.y / 2};
    for (const float scale : {1.0f, 0.7f}) {
        SCOPED_TRACE("render scale " + std::to_string(scale));
        renderer->set_render_scale(scale);
        // Switched off again on each pass, because the previous scale left the glow on and the
        // plain image is the reference.
        environment.glow_enabled = false;
        const Image plain = frame();
        expect_color(pixel_at(plain, core), {1, 1, 1}, 1, "the core");
        expect_color(pixel_at(plain, beside), {0.247f, 0.247f, 0.247f}, 2, "the dim sky");
        environment.glow_enabled = true;
        const Image glowing = frame();
        EXPECT_GT(pixel_at(glowing, beside).r, pixel_at(plain, beside).r + 20) << "the glow";
    }
}

TEST_F(RenderFixture, FogTakesFarSurfacesToItsColour) {
    build_stage();
    auto environment = tree.root().get_node_as<WorldEnvironment>("WorldEnvironment")->environment;
    environment->fog_enabled = true;
    // Dense enough that at the box's distance nothing of its white is left within the tolerance of
    // 2.
    environment->fog_density = 2.0f;
    environment->fog_light_color = {0.9f, 0.1f, 0.9f};
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    auto white = lit({1, 1, 1});
    white->unshaded = true;
    box.mesh = primitives::box({.size = {1, 1, 1}}, white);
    const Image foggy = frame();
    expect_color(pixel_at(foggy, on_screen({0, 0, 0.5f})), environment->fog_light_color, 2,
                 "fogged");
    // Changed on the material in use: the same mesh is drawn again without being marked as
    // changed.
    white->receives_fog = false;
    expect_color(pixel_at(frame(), on_screen({0, 0, 0.5f})), {1, 1, 1}, 1, "fog-free material");
}

TEST_F(RenderFixture, GlowSpreadsBrightLightAroundIt) {
    build_stage();
    auto environment = tree.root().get_node_as<WorldEnvironment>("WorldEnvironment")->environment;
    // On black, any brightness beside the sphere can come from the glow alone, so the plain image
    // must read exactly 0 there.
    environment->background_color = {0, 0, 0};
    auto glow = lit({0, 0, 0});
    glow->emission_enabled = true;
    glow->emission_color = {1, 1, 1};
    glow->emission_energy = 6.0f;
    auto& sphere = tree.root().create_child<MeshInstance3D>("Sphere");
    sphere.mesh = primitives::sphere({.radius = 0.3f, .height = 0.6f}, glow);
    // The sphere's radius is 0.3, so this point is 0.25 outside its edge.
    const glm::vec2 beside = on_screen({0.55f, 0, 0});
    const glm::vec2 centre = on_screen({0, 0, 0});
    // The scene is read texel by texel at full size and filtered when scaled, with or
    // without glow: each pairing is a program of its own.
    for (const float scale : {1.0f, 0.7f}) {
        renderer->set_render_scale(scale);
        environment->glow_enabled = false;
        const Image plain = frame();
        EXPECT_EQ(pixel_at(plain, beside).brightness(), 0) << "render scale " << scale;
        expect_color(pixel_at(plain, centre), {1, 1, 1}, 1, "the sphere without glow");
        environment->glow_enabled = true;
        const Image image = frame();
        if (scale == 1.0f) ASSERT_TRUE(image.save_png(output_path("glow.png")));
        EXPECT_GT(pixel_at(image, beside).brightness(), 30) << "render scale " << scale;
        // The centre is already at full white and must stay there when the glow is added.
        expect_color(pixel_at(image, centre), {1, 1, 1}, 1, "the sphere with glow");
    }
}

TEST_F(RenderFixture, FilmicToneMappingAndColourAdjustment) {
    build_stage();
    auto environment = tree.root().get_node_as<WorldEnvironment>("WorldEnvironment")->environment;
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    auto grey = lit({0, 0, 0});
    grey->unshaded = true;
    grey->albedo_color = {0.735f, 0.735f, 0.735f, 1.0f};  // linear 0.5
    box.mesh = primitives::box({.size = {1, 1, 1}}, grey);
    const glm::vec2 centre = on_screen({0, 0, 0.5f});
    environment->tonemap_mode = Environment::ToneMapper::FILMIC;
    environment->tonemap_white = 6.0f;
    // Hable's curve with the exposure bias of 2 and white 6 takes 0.5 to about 0.2.
    const Pixel filmic = pixel_at(frame(), centre);
    // Linear 0.5 would show as 188. The curve's 0.2 shows as about 124, so the bounds tell the
    // curve from no curve without fixing its exact value.
    EXPECT_LT(filmic.r, 188);
    EXPECT_GT(filmic.r, 100);
    environment->tonemap_mode = Environment::ToneMapper::LINEAR;
    environment->adjustment_enabled = true;
    environment->adjustment_brightness = 0.5f;
    // Brightness scales the display value: 0.735 * 0.5 is 0.367. Halving the linear light instead
    // would give about 0.54.
    expect_color(pixel_at(frame(), centre), {0.367f, 0.367f, 0.367f}, 2, "half as bright");
}

TEST_F(RenderFixture, MultisamplingSmoothsEdgesAndRenderScaleKeepsTheFrameSize) {
    build_stage();
    auto environment = tree.root().get_node_as<WorldEnvironment>("WorldEnvironment")->environment;
    environment->background_color = {0, 0, 0};
    auto white = lit({1, 1, 1});
    white->unshaded = true;
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    box.mesh = primitives::box({.size = {2, 2, 2}}, white);
    // Tilted about all three axes, so its edges cross the pixel grid at an angle and leave partly
    // covered pixels for multisampling to smooth.
    box.set_basis(basis::from_euler(0.3f, 0.4f, 0.2f));
    // Counts pixels that are neither nearly black nor nearly white. The scene has no colour, so
    // the red channel stands for all three.
    const auto partial_pixels = [](const Image& image) {
        int count = 0;
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            if (image.rgba[i] > 20 && image.rgba[i] < 235) ++count;
        }
        return count;
    };
    EXPECT_EQ(partial_pixels(frame()), 0);
    renderer->set_msaa_samples(2);
    const Image smooth = frame();
    // At least, because GL may give more samples than were asked for.
    EXPECT_GE(renderer->msaa_samples(), 2);
    ASSERT_TRUE(smooth.save_png(output_path("msaa.png")));
    EXPECT_GT(partial_pixels(smooth), 50);
    renderer->set_msaa_samples(1);
    // The scene is drawn at 160 by 120 and enlarged, and the capture must still have the window's
    // 320 by 240.
    renderer->set_render_scale(0.5f);
    const Image scaled = frame();
    EXPECT_EQ(scaled.width, VIEW.x);
    EXPECT_EQ(scaled.height, VIEW.y);
    expect_color(pixel_at(scaled, on_screen({0, 0, 0})), {1, 1, 1}, 1, "centre");
}

TEST_F(RenderFixture, AShadowCastingLightDarkensTheFloorUnderABox) {
    build_stage();
    auto& light = tree.root().create_child<DirectionalLight3D>();
    light.set_basis(basis::from_euler(-1.5707963f, 0.0f));  // straight down
    light.shadow_max_distance = 45.0f;
    add_floor();
    MeshInstance3D& box = add_box_over_floor();
    const glm::vec2 under = on_screen({-1.5f, 0, 0});
    const glm::vec2 open_floor = on_screen({1.5f, 0, 0});

    const Image plain = frame();
    // First without shadows: both points must match, so that the difference measured next is the
    // shadow's and not the lighting's.
    EXPECT_NEAR(pixel_at(plain, under).brightness(), pixel_at(plain, open_floor).brightness(), 3);
    light.shadow_enabled = true;
    const Image shadowed = frame();
    ASSERT_TRUE(shadowed.save_png(output_path("shadow.png")));
    EXPECT_LT(pixel_at(shadowed, under).brightness() + 200,
              pixel_at(shadowed, open_floor).brightness());
    EXPECT_NEAR(pixel_at(shadowed, open_floor).brightness(),
                pixel_at(plain, open_floor).brightness(), 3)
        << "no acne on the lit floor";
    // The light still casts shadows and the box is still drawn; only its part in the shadow goes,
    // and the floor must return to its unshadowed brightness.
    box.cast_shadow = false;
    EXPECT_NEAR(pixel_at(frame(), under).brightness(), pixel_at(plain, under).brightness(), 3);
}

// Surfaces wholly beyond the shadow's distance draw without the shadow; one that only
// starts beyond it still takes the shadow where it comes within.
TEST_F(RenderFixture, ALongFloorCentredBeyondTheShadowDistanceStillTakesTheShadow) {
    build_stage();
    auto& light = tree.root().create_child<DirectionalLight3D>();
    light.set_basis(basis::from_euler(-1.5707963f, 0.0f));  // straight down
    light.shadow_enabled = true;
    light.shadow_max_distance = 45.0f;
    auto& floor = tree.root().create_child<MeshInstance3D>("LongFloor");
    floor.mesh = primitives::box({.size = {8, 0.2f, 200}}, lit({0.8f, 0.8f, 0.8f}));
    // The floor runs from z = 5 to z = -195. Its centre is about 100 from the camera, far past the
    // 45 of the shadow, but its near end lies under the box.
    floor.set_position({0, -0.1f, -95});
    add_box_over_floor();

    const Image image = frame();
    EXPECT_LT(pixel_at(image, on_screen({-1.5f, 0, 0})).brightness() + 200,
              pixel_at(image, on_screen({1.5f, 0, 0})).brightness());
}

TEST_F(RenderFixture, ParticlesAreDrawnWithTheirColour) {
    build_stage();
    auto& burst = tree.root().create_child<CPUParticles3D>("Burst");
    burst.seed(3);
    burst.set_amount(30);
    burst.lifetime = 5.0f;
    burst.one_shot = true;
    burst.explosiveness = 1.0f;
    // Without gravity and after a single frame the particles are still close to the origin, where
    // the pixel is taken.
    burst.gravity = {0, 0, 0};
    burst.scale_amount_min = burst.scale_amount_max = 0.4f;
    auto white = lit({1, 1, 1});
    white->unshaded = true;
    burst.mesh = primitives::box({.size = {1, 1, 1}}, white);
    // The material is white, so the green seen can come only from the emitter's colour.
    burst.color = {0, 1, 0, 1};
    // Rendering does not advance time; this frame is what brings the burst to life.
    tree.process_frame(1.0 / 60.0);
    const Image image = frame();
    expect_color(pixel_at(image, on_screen({0, 0, 0})), {0, 1, 0}, 1, "particles at the origin");
    // One call for each particle.
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 30);
}

TEST_F(RenderFixture, ViewOffsetsShiftThePointOfView) {
    build_stage();
    auto white = lit({1, 1, 1});
    white->unshaded = true;
    tree.root().create_child<MeshInstance3D>("Box").mesh =
        primitives::box({.size = {0.6f, 0.6f, 0.6f}}, white);
    // Fixed before the offset is set, so it keeps marking where the box was.
    const glm::vec2 centre = on_screen({0, 0, 0});
    expect_color(pixel_at(frame(), centre), {1, 1, 1}, 1, "centred");
    camera->h_offset = 1.5f;  // the eye moves right: the world slides left
    const Image shifted = frame();
    expect_color(pixel_at(shifted, centre), BACKGROUND, 1, "moved off the centre");
    // Projecting with the same offsets finds the box again.
    expect_color(pixel_at(shifted, on_screen({0, 0, 0})), {1, 1, 1}, 1, "where the camera says");
    // The image's x grows to the right, so a smaller value means that the box went left.
    EXPECT_LT(on_screen({0, 0, 0}).x, centre.x);
}

namespace {

// The largest difference of any channel of any pixel.
int largest_difference(const Image& a, const Image& b) {
    // Images of different sizes cannot be compared byte by byte. 255 is the largest difference
    // possible, so a caller's limit fails instead of passing by accident.
    if (a.rgba.size() != b.rgba.size()) return 255;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        largest = std::max(largest, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return largest;
}

// White multiplies a colour by one, so it must not change the picture, yet the material now counts
// as textured.
std::shared_ptr<Texture> white_texel() {
    auto texture = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    texture->mipmaps = false;
    return texture;
}

// Picks the traits that select a program, apart from the textures, which the test adds itself.
struct TexturelessCase : NamedCase<TexturelessCase> {
    bool unshaded;
    Material::Blend blend;
    bool fog;
};

class WithoutTextures : public RenderFixture,
                        public ::testing::WithParamInterface<TexturelessCase> {};

}  // namespace

// Each material draws with a program built for what it uses: without textures, it
// samples none, and must look as it does with white ones.
TEST_P(WithoutTextures, AMaterialDrawsAsItDoesWithWhiteTextures) {
    const TexturelessCase& c = GetParam();
    build_stage();
    auto environment = tree.root().get_node_as<WorldEnvironment>("WorldEnvironment")->environment;
    environment->fog_enabled = c.fog;
    environment->fog_density = 0.12f;
    environment->fog_light_color = {0.5f, 0.2f, 0.6f};
    // Two lights, one with a shadow and one tinted without, so the lit cases go through both kinds
    // of light.
    auto& key = tree.root().create_child<DirectionalLight3D>();
    key.set_basis(basis::from_euler(-1.1f, 0.5f));
    key.shadow_enabled = true;
    auto& fill = tree.root().create_child<DirectionalLight3D>();
    fill.set_basis(basis::from_euler(-0.4f, 2.6f));
    fill.color = {1.0f, 0.6f, 0.4f};
    auto& floor = tree.root().create_child<MeshInstance3D>("Floor");
    floor.mesh = primitives::box({.size = {8, 0.2f, 8}}, lit({0.7f, 0.7f, 0.7f}));
    floor.set_position({0, -1.0f, 0});
    auto material = lit({0.7f, 0.5f, 0.3f});
    // Matters to the blended cases, where the floor and background show through the sphere.
    material->albedo_color.a = 0.6f;
    material->emission_enabled = true;
    material->emission_color = {0.3f, 0.1f, 0.0f};
    material->metallic = 0.4f;
    material->roughness = 0.45f;
    material->unshaded = c.unshaded;
    material->blend = c.blend;
    auto& box = tree.root().create_child<MeshInstance3D>("Box");
    box.mesh = primitives::sphere({}, material);
    box.set_position({0, 0.3f, 0});

    const Image plain = frame();
    ASSERT_TRUE(plain.save_png(output_path(std::string("plain_") + GetParam().name + ".png")));
    // The same material gains its textures between the two frames, so nothing else differs between
    // the images.
    material->albedo_texture = white_texel();
    material->emission_texture = white_texel();
    const Image textured = frame();
    ASSERT_TRUE(textured.save_png(output_path(std::string("textured_") + c.name + ".png")));
    // One step is allowed for rounding, as the two programs calculate the colour in different
    // ways.
    EXPECT_LE(largest_difference(plain, textured), 1);
    const Pixel middle = pixel_at(plain, on_screen({0, 0.3f, 0}));
    // Guards against an empty success: if the sphere were missing from both images, they would
    // match as well.
    EXPECT_NE(middle.r, pixel_at(plain, on_screen({2.5f, -0.9f, 0})).r) << "the sphere shows";
}

INSTANTIATE_TEST_SUITE_P(
    Variants, WithoutTextures,
    ::testing::Values(TexturelessCase{"LitOpaqueInFog", false, Material::Blend::OPAQUE, true},
                      TexturelessCase{"LitBlended", false, Material::Blend::ALPHA, false},
                      TexturelessCase{"LitAdditiveInFog", false, Material::Blend::ADD, true},
                      TexturelessCase{"UnshadedOpaque", true, Material::Blend::OPAQUE, false},
                      TexturelessCase{"UnshadedAdditiveInFog", true, Material::Blend::ADD, true}),
    CaseName());

namespace {

struct ShadowLightCase : NamedCase<ShadowLightCase> {
    int casting;  // which of the red, green and blue lights casts the shadow
};

class ShadowOfOneLight : public RenderFixture,
                         public ::testing::WithParamInterface<ShadowLightCase> {};

}  // namespace

TEST_P(ShadowOfOneLight, TakesOnlyThatLightsColourFromUnderTheBox) {
    const int casting = GetParam().casting;
    build_stage();
    // Each light fills one channel, so the channel that darkens names the light whose shadow was
    // applied.
    const glm::vec3 colors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        auto& light = tree.root().create_child<DirectionalLight3D>();
        light.set_basis(basis::from_euler(-1.5707963f, 0.0f));  // straight down
        light.color = colors[i];
        light.energy = 0.6f;
        // Exactly one light casts, and the cases put it first, second and third, so a shadow tied
        // to the wrong light is noticed.
        light.shadow_enabled = i == casting;
        light.shadow_max_distance = 45.0f;
    }
    add_floor();
    add_box_over_floor();

    const Image image = frame();
    const Pixel under = pixel_at(image, on_screen({-1.5f, 0, 0}));
    const Pixel open_floor = pixel_at(image, on_screen({1.5f, 0, 0}));
    const int under_channels[] = {under.r, under.g, under.b};
    const int open_channels[] = {open_floor.r, open_floor.g, open_floor.b};
    for (int i = 0; i < 3; ++i) {
        if (i == casting) {
            // Under the box the casting light's channel must drop by more than 60 of 255, while
            // the other two must match the open floor within 3.
            EXPECT_LT(under_channels[i] + 60, open_channels[i]) << "channel " << i;
        } else {
            EXPECT_NEAR(under_channels[i], open_channels[i], 3) << "channel " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lights, ShadowOfOneLight,
                         ::testing::Values(ShadowLightCase{"First", 0},
                                           ShadowLightCase{"Second", 1},
                                           ShadowLightCase{"Third", 2}),
                         CaseName());

TEST_F(RenderFixture, HiddenMeshesAndIdleEmittersHaveTheirProgramsBuiltBeforeTheyShow) {
    build_stage();
    tree.root().create_child<DirectionalLight3D>().shadow_enabled = true;
    auto glowing = std::make_shared<Material>();
    glowing->unshaded = true;
    glowing->shader = std::make_shared<SurfaceShader>(
        "void surface(in SurfaceInput point, inout SurfaceData data) { data.albedo = vec3(0.0); "
        "data.emission = vec3(1.0, 0.0, 1.0); }");
    auto& hidden = tree.root().create_child<MeshInstance3D>("Hidden");
    hidden.mesh = primitives::box({.size = {1, 1, 1}}, glowing);
    hidden.set_position({-1.5f, 0, 0});
    // Hidden, but in the tree with its mesh and material, so the renderer can find what it will
    // need.
    hidden.set_visible(false);
    auto& sparks = tree.root().create_child<CPUParticles3D>("Sparks");
    sparks.set_amount(4);
    sparks.one_shot = true;
    sparks.explosiveness = 1.0f;
    sparks.gravity = {0, 0, 0};
    // Switched off before any frame, so the emitter has no particles when the programs are first
    // counted.
    sparks.set_emitting(false);
    auto spark = lit({1, 1, 0});
    // Texture and additive blending set this material apart from the hidden one, so it calls for a
    // different program.
    spark->albedo_texture = white_texel();
    spark->blend = Material::Blend::ADD;
    sparks.mesh = primitives::box({.size = {0.5f, 0.5f, 0.5f}}, spark);
    sparks.set_position({1.5f, 0, 0});

    frame();
    // Taken after a frame in which neither object shows; whatever they need must be in this number
    // already.
    const std::size_t built = renderer->program_variant_count();
    hidden.set_visible(true);
    sparks.set_emitting(true);
    // The emitter needs a frame of time for its burst, or there would be no sparks to draw.
    tree.process_frame(1.0 / 60.0);
    const Image image = frame();
    expect_color(pixel_at(image, on_screen({-1.5f, 0, 0.5f})), {1, 0, 1}, 1, "shown mesh");
    EXPECT_GT(pixel_at(image, on_screen({1.5f, 0, 0})).r, 60) << "sparks";
    // The shown box and the four sparks.
    EXPECT_EQ(renderer->last_frame_stats().draw_calls, 1 + 4);
    // An equal count means that no program was built at the moment the objects appeared, where it
    // would have held up the frame.
    EXPECT_EQ(renderer->program_variant_count(), built);
}
