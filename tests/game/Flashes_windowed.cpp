// The flashes a player sees, measured on the frames the game draws in a real window: a
// flood of flash requests such as a run of quick deaths would make, the ball's glow
// blinking out beside them, and the hit that ends the run never show more than three
// flashes in a second, and none with reduced motion.
#include <gtest/gtest.h>

#include "game/CameraController.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/FlashCounter.h"
#include "support/ScreensWindow.h"
#include "support/UiWindow.h"

namespace {

constexpr int SECOND = 60;  // frames, one tick each on simulated time

class Flashes : public ScreensWindow {
protected:
    FlashCounter counter;

    void record(int count, int request_every) {
        for (int frame = 0; frame < count; ++frame) {
            if (request_every && frame % request_every == 0) game->_flash_screen();
            counter.add(frames(1));
        }
    }
    // The ball rolls, invulnerable for 3.5 s, its glow on from the start. Then three
    // seconds of flash requests every 0.15 s, a rate no flash may reach, while the glow
    // runs out, blinking in its last second; then the hit that ends the run.
    void play_the_sequence() {
        game->player._invuln_time = 3.5;
        frames(SECOND / 2);
        // The glow blinks in its own small area around the ball, which the chase camera
        // keeps in one place.
        const glm::vec2 ball = game->camera.screen_position(game->player.global_position());
        counter.watch(static_cast<int>(ball.x) - 12, static_cast<int>(ball.y) - 12, 24, 24);
        record(3 * SECOND, 9);
        signal_bus().player_died.emit();
        record(SECOND / 2, 0);
    }
};

}  // namespace

TEST_P(Flashes, NeverMoreThanThreeASecond) {
    play_the_sequence();
    EXPECT_LE(counter.most_within(SECOND), 3) << counter.describe();
    EXPECT_GE(counter.most_within(counter.frames()), 3) << "the flashes are seen at all";
}

TEST_P(Flashes, NoneWithReducedMotion) {
    global().reduced_motion = true;
    play_the_sequence();
    EXPECT_EQ(counter.most_within(counter.frames()), 0) << counter.describe();
}

INSTANTIATE_TEST_SUITE_P(Windows, Flashes,
                         ::testing::Values(WindowShape{"Landscape320x180", {320, 180}}),
                         CaseName());
