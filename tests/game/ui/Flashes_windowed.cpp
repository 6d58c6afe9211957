// The flashes a player sees, measured on the frames the game draws in a real window:
// a hit, and a flood of flash requests such as a run of quick deaths would make, never
// show more than three flashes in a second, and none with reduced motion.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "game/Player.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/FlashCounter.h"
#include "support/ScreensWindow.h"
#include "support/UiWindow.h"

namespace {

constexpr std::size_t SECOND = 60;  // frames, one tick each on simulated time

class Flashes : public ScreensWindow {
protected:
    FlashCounter counter;

    // Two seconds of flash requests every 0.15 s, a rate no flash may reach, on a
    // still ball; then the hit that ends the run and half a second of its fading.
    void play_the_sequence() {
        game->player.set_frozen(true);
        frames(10);
        for (int frame = 0; frame < 2 * static_cast<int>(SECOND); ++frame) {
            if (frame % 9 == 0) game->_flash_screen();
            counter.add(frames(1));
        }
        signal_bus().player_died.emit();
        for (std::size_t frame = 0; frame < SECOND / 2; ++frame)
            counter.add(frames(1));
    }
};

}  // namespace

TEST_P(Flashes, NeverMoreThanThreeASecond) {
    play_the_sequence();
    EXPECT_LE(counter.most_within(SECOND), 3);
    EXPECT_GE(counter.most_within(counter.frames()), 4) << "the flashes are seen at all";
}

TEST_P(Flashes, NoneWithReducedMotion) {
    global().reduced_motion = true;
    play_the_sequence();
    EXPECT_EQ(counter.most_within(counter.frames()), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, Flashes,
                         ::testing::Values(WindowShape{"Landscape640x360", {640, 360}}),
                         CaseName());
