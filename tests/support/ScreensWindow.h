#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "app/Runtime.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "game/GameManager.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"
#include "support/TempDir.h"

// A window size a screen is drawn at, named for the test list.
struct WindowShape : NamedCase<WindowShape> {
    glm::ivec2 size;
};

// The main scene in a real window of each shape, drawn by the GL and UI renderers as the
// game draws it, on simulated time; the images go to build/test-output/.
class ScreensWindow : public ::testing::TestWithParam<WindowShape> {
protected:
    TempDir data_home;
    ScopedEnv xdg_data_home{"XDG_DATA_HOME", data_home.path().string()};
    std::unique_ptr<Runtime> runtime;
    GameManager* game = nullptr;

    void SetUp() override {
        RuntimeOptions options{.window = true, .seed = HeadlessScene::SEED};
        options.window_options.size = GetParam().size;
        options.window_options.resizable = false;
        options.window_options.vsync = false;
        std::string error;
        runtime = Runtime::create(options, error);
        ASSERT_TRUE(runtime) << error;
        game = &runtime->root().add_child(std::make_unique<GameManager>(
            GameManager::Options{.headless = false, .view = &runtime->renderer()}));
    }
    // Draws `count` frames and reads the last one back.
    Image frames(int count) {
        for (int i = 0; i < count; ++i)
            runtime->run_iteration();
        return runtime->renderer().capture().value_or(Image{});
    }
    // "screen_WIDTHxHEIGHT", the name its image is saved under.
    std::string shot(const char* screen) const {
        return std::string(screen) + "_" + std::to_string(GetParam().size.x) + "x" +
               std::to_string(GetParam().size.y);
    }
};
