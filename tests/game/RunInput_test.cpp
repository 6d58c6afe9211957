#include <gtest/gtest.h>

#include "game/CameraController.h"
#include "game/GameManager.h"
#include "game/InputController.h"
#include "game/Player.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/HeadlessScene.h"
#include "support/SyntheticInput.h"

namespace {

using State = GameManager::State;

// The main scene as the binary builds it, with input arriving through SDL's path.
struct RunInput : ::testing::Test {
    HeadlessScene scene;
    SyntheticInput input{scene.tree};
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    Player& ball = game.player;

    // Holds "steer_right" for a few ticks and says how far the target moved.
    double steer_right(int ticks) {
        const double before = ball.target_offset;
        input.key(SDL_SCANCODE_RIGHT, true);
        scene.run_ticks(ticks);
        input.key(SDL_SCANCODE_RIGHT, false);
        return ball.target_offset - before;
    }
    // A drag from the ball a fifth of the view to the right.
    void drag_ball() {
        const glm::vec2 at = game.camera.screen_position(ball.global_position());
        input.touch_down(1, at);
        input.touch_move(1, at + glm::vec2(160.0f, 0.0f));
        input.touch_up(1, at + glm::vec2(160.0f, 0.0f));
    }
};

TEST_F(RunInput, TheSceneWiresTheCameraAndTheControllerToTheBall) {
    EXPECT_EQ(game.camera.target(), &ball);
    EXPECT_EQ(game.input_controller.player, &ball);
    EXPECT_EQ(game.input_controller.camera, &game.camera);
    // The world reset snapped the camera behind the ball at the spawn point.
    game.start_endless();
    EXPECT_EQ(game.camera.global_position(), GameManager::SPAWN_POINT + glm::vec3(0, 5, 7.5f));
}

TEST_F(RunInput, InputActsOnlyDuringARun) {
    game.go_to_menu();
    EXPECT_EQ(steer_right(6), 0.0);
    drag_ball();
    EXPECT_EQ(ball.target_offset, 0.0);

    game.start_endless();
    EXPECT_NEAR(steer_right(6), 0.7, 1e-9);
    ball.target_offset = 0.0;
    drag_ball();
    EXPECT_NEAR(ball.target_offset, 0.2 * 18.72, 1e-3);

    signal_bus().player_died.emit();
    ASSERT_EQ(game.state, State::GAMEOVER);
    const double at_death = ball.target_offset;
    EXPECT_EQ(steer_right(6), 0.0);
    drag_ball();
    EXPECT_EQ(ball.target_offset, at_death);
}

}  // namespace
