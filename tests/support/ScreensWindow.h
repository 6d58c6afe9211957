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

// The main scene in a real window of each shape (a case with a `size`), drawn by the GL
// and UI renderers as the game draws it, on simulated time; the images go to
// build/test-output/.
template <class Case>
class ScreensWindowFor : public ::testing::TestWithParam<Case> {
protected:
    TempDir data_home;
    ScopedEnv xdg_data_home{"XDG_DATA_HOME", data_home.path().string()};
    std::unique_ptr<Runtime> runtime;
    GameManager* game = nullptr;

    void SetUp() override {
        RuntimeOptions options{.window = true, .seed = HeadlessScene::SEED};
        options.window_options.size = this->GetParam().size;
        options.window_options.resizable = false;
        options.window_options.vsync = false;
        std::string error;
        runtime = Runtime::create(options, error);
        ASSERT_TRUE(runtime) << error;
        before_game();
        game = &runtime->root().add_child(std::make_unique<GameManager>(
            GameManager::Options{.headless = false, .view = &runtime->renderer()}));
    }
    // What a case sets before the main scene is built, as a stored setting would be.
    virtual void before_game() {}
    // Draws `count` frames and reads the last one back.
    Image frames(int count) {
        for (int i = 0; i < count; ++i)
            runtime->run_iteration();
        return runtime->renderer().capture().value_or(Image{});
    }
    // "screen_WIDTHxHEIGHT", the name its image is saved under.
    std::string shot(const char* screen) const {
        const glm::ivec2 size = this->GetParam().size;
        return std::string(screen) + "_" + std::to_string(size.x) + "x" + std::to_string(size.y);
    }
};

using ScreensWindow = ScreensWindowFor<WindowShape>;
