#include <SDL.h>
#include <gtest/gtest.h>

#include "game/CameraController.h"
#include "support/WindowedGame.h"

namespace {

TEST_F(WindowedGame, KeysSteerAndEscapePausesAndResumes) {
    frames(30);
    ASSERT_EQ(game->state, GameManager::State::PLAYING);
    const glm::vec3 rolling = ball();
    EXPECT_LT(rolling.z, -1.0f);  // rolling forward along the first, straight segments
    EXPECT_NEAR(rolling.x, 0.0f, 0.05f);

    // Hold right for half a second: the target moves 3.5 units, the ball follows.
    push_key(SDL_SCANCODE_RIGHT, true);
    frames(30);
    push_key(SDL_SCANCODE_RIGHT, false);
    frames(60);
    EXPECT_NEAR(game->player.target_offset, 3.5, 0.15);
    EXPECT_GT(ball().x, 2.5f);
    const double steered = game->player.target_offset;
    frames(10);
    EXPECT_EQ(game->player.target_offset, steered);  // released: nothing more

    // Escape pauses: the game stands still, keys steer nothing.
    press_key(SDL_SCANCODE_ESCAPE);
    frames(1);
    EXPECT_EQ(game->state, GameManager::State::PAUSED);
    EXPECT_TRUE(runtime->tree().paused());
    const glm::vec3 paused_at = ball();
    push_key(SDL_SCANCODE_LEFT, true);
    frames(30);
    push_key(SDL_SCANCODE_LEFT, false);
    frames(1);
    EXPECT_EQ(ball(), paused_at);
    EXPECT_EQ(game->player.target_offset, steered);

    // And again resumes the same run.
    press_key(SDL_SCANCODE_ESCAPE);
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
