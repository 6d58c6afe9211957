// A driver that lacks what the game needs, or a program of the game that does not
// build, ends the start-up with one line that names it and exit status 1: never a
// crash, a hang or a window that shows nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Runtime.h"
#include "engine/render/Camera3D.h"
#include "engine/render/Environment.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sky.h"
#include "engine/render/SurfaceShader.h"
#include "engine/render/WorldEnvironment.h"
#include "support/CaseName.h"
#include "support/RunBinary.h"

namespace {

struct Driver : NamedCase<Driver> {
    std::vector<std::pair<std::string, std::string>> mesa;  // what Mesa is told
    const char* names;                                      // in the one line
};

class LackingDriver : public ::testing::TestWithParam<Driver> {};

TEST_P(LackingDriver, EndsTheStartUpWithOneLineAndStatusOne) {
    const Driver& driver = GetParam();
    RunOptions options;
    options.set_env = driver.mesa;
    options.merge_stderr = true;
    const BinaryRun run = run_binary({"--autotest"}, options);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    ASSERT_EQ(run.lines.size(), 1u) << run.output;
    EXPECT_EQ(run.lines[0].rfind("zarvel: the graphics driver ", 0), 0u) << run.lines[0];
    EXPECT_NE(run.lines[0].find(driver.names), std::string::npos) << run.lines[0];
}

INSTANTIATE_TEST_SUITE_P(Mesa, LackingDriver,
                         ::testing::Values(Driver{"OnlyOpenGl30",
                                                  {{"MESA_GL_VERSION_OVERRIDE", "3.0"}},
                                                  "OpenGL 3.3 core"},
                                           // A 3.3 context whose shading language stops at 1.50.
                                           Driver{"OnlyGlsl150",
                                                  {{"MESA_GL_VERSION_OVERRIDE", "3.3FC"},
                                                   {"MESA_GLSL_VERSION_OVERRIDE", "150"}},
                                                  "cannot build the renderer's lit program"}),
                         CaseName());

// A scene in a real window whose sky, or one surface, does not compile.
struct BrokenScene : ::testing::Test {
    std::unique_ptr<Runtime> runtime;

    void SetUp() override {
        RuntimeOptions options{.window = true, .real_time = true, .services = false};
        options.window_options.size = {160, 120};
        options.window_options.vsync = false;
        std::string error;
        runtime = Runtime::create(options, error);
        ASSERT_TRUE(runtime) << error;
        auto& camera = runtime->root().create_child<Camera3D>();
        camera.set_position({0.0f, 0.0f, 4.0f});
    }
    WorldEnvironment& world() {
        auto& world = runtime->root().create_child<WorldEnvironment>();
        world.environment = std::make_shared<Environment>();
        return world;
    }
    // Runs the loop as the binary does; its exit status, or -1 if it never ended.
    int run_until_quit() {
        for (int i = 0; i < 10 && !runtime->tree().quit_requested(); ++i)
            runtime->run_iteration();
        return runtime->tree().quit_requested() ? runtime->tree().exit_code() : -1;
    }
};

TEST_F(BrokenScene, ASkyThatDoesNotCompileEndsTheProgram) {
    world().environment->sky = std::make_shared<Sky>("vec3 sky(vec3 d) { return d * ; }", 16);
    EXPECT_EQ(run_until_quit(), 1);
    const std::string failure = runtime->renderer().failure();
    EXPECT_EQ(
        failure.rfind("cannot build the sky's program (fragment shader does not compile: ", 0), 0u)
        << failure;
    EXPECT_EQ(failure.find('\n'), std::string::npos) << failure;
}

TEST_F(BrokenScene, ASurfaceShaderThatDoesNotCompileIsNamed) {
    world();
    auto material = std::make_shared<Material>();
    material->shader = std::make_shared<SurfaceShader>(
        "void surface(in SurfaceInput point, inout SurfaceData data) { data.albedo = 1; }",
        "the floor");
    auto& box = runtime->root().create_child<MeshInstance3D>();
    box.mesh = primitives::box({}, material);
    EXPECT_EQ(run_until_quit(), 1);
    EXPECT_EQ(runtime->renderer().failure().rfind("cannot build the floor (fragment shader", 0), 0u)
        << runtime->renderer().failure();
}

TEST_F(BrokenScene, AWorkingSceneRunsOn) {
    world().environment->sky =
        std::make_shared<Sky>("vec3 sky(vec3 d) { return d * 0.5 + 0.5; }", 16);
    EXPECT_EQ(run_until_quit(), -1);
    EXPECT_EQ(runtime->renderer().failure(), "");
}

}  // namespace
