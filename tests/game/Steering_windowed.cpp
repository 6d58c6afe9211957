#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/SdlInput.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/ui/Gui.h"
#include "game/CameraController.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "support/HeadlessScene.h"

namespace {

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

    void push_key(SDL_Keycode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = window().id();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void press_key(SDL_Keycode key) {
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
};

TEST_F(WindowedGame, KeysSteerAndEscapePausesAndResumes) {
    frames(30);
    ASSERT_EQ(game->state, GameManager::State::PLAYING);
    const glm::vec3 rolling = ball();
    EXPECT_LT(rolling.z, -1.0f);  // rolling forward along the first, straight segments
    EXPECT_NEAR(rolling.x, 0.0f, 0.05f);

    // Hold right for half a second: the target moves 3.5 units, the ball follows.
    push_key(SDLK_RIGHT, true);
    frames(30);
    push_key(SDLK_RIGHT, false);
    frames(60);
    EXPECT_NEAR(game->player.target_offset, 3.5, 0.15);
    EXPECT_GT(ball().x, 2.5f);
    const double steered = game->player.target_offset;
    frames(10);
    EXPECT_EQ(game->player.target_offset, steered);  // released: nothing more

    // Escape pauses: the game stands still, keys steer nothing.
    press_key(SDLK_ESCAPE);
    frames(1);
    EXPECT_EQ(game->state, GameManager::State::PAUSED);
    EXPECT_TRUE(runtime->tree().paused());
    const glm::vec3 paused_at = ball();
    push_key(SDLK_LEFT, true);
    frames(30);
    push_key(SDLK_LEFT, false);
    frames(1);
    EXPECT_EQ(ball(), paused_at);
    EXPECT_EQ(game->player.target_offset, steered);

    // And again resumes the same run.
    press_key(SDLK_ESCAPE);
    frames(20);
    EXPECT_EQ(game->state, GameManager::State::PLAYING);
    EXPECT_FALSE(runtime->tree().paused());
    EXPECT_LT(ball().z, paused_at.z - 1.0f);
}

TEST_F(WindowedGame, DraggingTheBallWithTheMouseSteers) {
    frames(10);
    const glm::vec2 ball_at = game->camera.screen_position(ball());
    const float width = static_cast<float>(window().drawable_size().x);
    ASSERT_GT(ball_at.x, 0.0f);
    ASSERT_LT(ball_at.x, width);
    // A slide of 11.75% of the view's width to the left: one lane.
    push_mouse(SDL_MOUSEBUTTONDOWN, ball_at);
    frames(1);
    push_mouse(SDL_MOUSEMOTION, ball_at - glm::vec2(0.06f * width, 0.0f));
    push_mouse(SDL_MOUSEMOTION, ball_at - glm::vec2(0.1175f * width, 0.0f));
    frames(1);
    push_mouse(SDL_MOUSEBUTTONUP, ball_at - glm::vec2(0.1175f * width, 0.0f));
    frames(60);
    // Whole window units round the slide by up to a pixel.
    EXPECT_NEAR(game->player.target_offset, -2.2, 18.72 / width + 0.01);
    EXPECT_LT(ball().x, -1.5f);
}

}  // namespace
