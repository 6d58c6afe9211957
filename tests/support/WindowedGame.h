#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "app/Runtime.h"
#include "engine/platform/Window.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "support/HeadlessScene.h"
#include "support/TempDir.h"

// The whole game in a real window: SDL's own queue carries the key events, the
// runtime polls them as the program's loop does, and the GL renderer draws each
// frame. Time is simulated, one tick per frame, so the run is the same every time.
struct WindowedGame : ::testing::Test {
    TempDir data_home;
    ScopedEnv xdg_data_home{"XDG_DATA_HOME", data_home.path().string()};
    std::unique_ptr<Runtime> runtime;
    GameManager* game = nullptr;

    void SetUp() override {
        RuntimeOptions options{.window = true, .seed = HeadlessScene::SEED};
        options.window_options.size = {360, 640};
        options.window_options.vsync = false;
        std::string error;
        runtime = Runtime::create(options, error);
        ASSERT_TRUE(runtime) << error;
        game = &runtime->root().add_child(std::make_unique<GameManager>(
            GameManager::Options{.headless = false, .view = &runtime->renderer()}));
        frames(5);  // lets the window's own events (exposure, focus) pass
        game->start_endless();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime->run_iteration();
            ASSERT_FALSE(runtime->tree().quit_requested());
        }
    }

    Window& window() { return *runtime->window(); }

    // A key by its place, with what the current layout makes of it.
    void push_key(SDL_Scancode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = window().id();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void press_key(SDL_Scancode key) {
        push_key(key, true);
        push_key(key, false);
    }

    // `at` in pixels of the view; SDL's mouse events are in window units.
    void push_mouse(Uint32 type, glm::vec2 at) {
        const glm::vec2 scale = glm::vec2(window().size()) / glm::vec2(window().drawable_size());
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = window().id();
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = static_cast<Sint32>(at.x * scale.x);
            event.motion.y = static_cast<Sint32>(at.y * scale.y);
        } else {
            event.button.windowID = window().id();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<Sint32>(at.x * scale.x);
            event.button.y = static_cast<Sint32>(at.y * scale.y);
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    glm::vec3 ball() const { return game->player.global_position(); }
    double target() const { return game->player.target_offset; }
};
