// The screens of a run drawn over the game in a real window, at a landscape desktop
// size and a portrait phone size. The images go to build/test-output/.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Runtime.h"
#include "engine/core/Clock.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/CanvasMaterial.h"
#include "engine/ui/ColorRect.h"
#include "engine/ui/Gui.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/ui/BlindOverlay.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/PauseMenu.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"
#include "support/ScreensWindow.h"
#include "support/UiWindow.h"

namespace {

class RunScreens : public ScreensWindow {
protected:
    void SetUp() override {
        ScreensWindow::SetUp();
        ASSERT_NE(game, nullptr);
        // A run well under way: a record to beat, a score and some coins.
        global().high_score = 850;
        game->start_endless();
        game->_score = 245.0;
        for (int i = 0; i < 7; ++i)
            game->_on_coin_picked();
    }
    // The window pixel at a share of a control's size from its top left.
    glm::ivec4 pixel_in(const Image& image, const Control& control, glm::vec2 share) const {
        const float scale = CanvasLayer::scale_for(glm::vec2(GetParam().size));
        const Rect2 rect = control.get_global_rect();
        const glm::vec2 at = (rect.position + rect.size * share) * scale;
        return UiWindow::pixel(image, static_cast<int>(at.x), static_cast<int>(at.y));
    }
};

TEST_P(RunScreens, HudWithThreeEffectsThenThePausePanelThenTheResult) {
    Player& ball = game->player;
    ball.shield_active = true;
    ball.magnet_time_left = 6.0;
    ball.invert_time_left = 2.0;
    const Image hud = frames(8);
    UiWindow::save(hud, shot("hud"));
    // The icons show their effects' colours on their badges, above the signs cut out of
    // them: blue, pink, green.
    const auto& slots = game->hud->effect_slots();
    const glm::vec2 badge{0.5f, 0.15f};
    const glm::ivec4 shield = pixel_in(hud, *slots[0].icon, badge);
    const glm::ivec4 magnet = pixel_in(hud, *slots[1].icon, badge);
    const glm::ivec4 invert = pixel_in(hud, *slots[2].icon, badge);
    EXPECT_GT(shield.b, shield.r + 80) << "shield";
    EXPECT_GT(magnet.r, magnet.g + 80) << "magnet";
    EXPECT_GT(invert.g, invert.b + 80) << "invert";
    EXPECT_FALSE(slots[3].root->visible());

    game->pause_game();
    const Image paused = frames(2);
    UiWindow::save(paused, shot("pause"));
    // The panel's navy in the middle of the screen.
    const glm::ivec4 panel = UiWindow::pixel(paused, GetParam().size.x / 2, GetParam().size.y / 2);
    EXPECT_LT(panel.r, 40);
    EXPECT_LT(panel.g, 50);
    EXPECT_GT(panel.b, panel.r);

    game->resume_game();
    signal_bus().player_died.emit();
    const Image result = frames(40);
    ASSERT_TRUE(game->game_over_screen->visible());
    UiWindow::save(result, shot("result"));
}

INSTANTIATE_TEST_SUITE_P(Windows, RunScreens,
                         ::testing::Values(WindowShape{"Landscape1280x720", {1280, 720}},
                                           WindowShape{"Portrait1080x1920", {1080, 1920}}),
                         CaseName());

// The blind vignette alone over white: its alpha is read back from the colour that
// comes out, white * (1 - a) + (0.02, 0, 0.05) * a.
TEST(BlindVignette, ClosesInAroundAPointBelowTheCentreAndNeverGoesBlack) {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    Gui gui{tree};
    auto& layer = tree.root().create_child<CanvasLayer>("UI");
    auto& white = layer.create_child<ColorRect>("White", glm::vec4(1.0f));
    white.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    auto& blind = layer.create_child<BlindOverlay>();
    UiWindow window(tree, {1000, 1000});
    ASSERT_TRUE(window.ok()) << window.error();
    const auto alpha_at = [&](const Image& image, glm::vec2 uv) {
        const glm::ivec4 pixel = UiWindow::pixel(image, static_cast<int>(uv.x * 1000.0f),
                                                 static_cast<int>(uv.y * 1000.0f));
        return (1.0f - pixel.g / 255.0f);  // green: 1 - a + 0 * a
    };
    const struct {
        float strength;
        float centre, at_0_24, corner;
    } cases[] = {{1.0f, 0.0f, 0.575f, 0.92f}, {0.5f, 0.0f, 0.2875f, 0.575f}};
    for (const auto& c : cases) {
        blind.material->set_parameter("strength", c.strength);
        const Image image = window.draw();
        const float tolerance = 2.5f / 255.0f;
        EXPECT_NEAR(alpha_at(image, {0.5005f, 0.6005f}), c.centre, tolerance) << c.strength;
        EXPECT_NEAR(alpha_at(image, {0.7405f, 0.6005f}), c.at_0_24, tolerance) << c.strength;
        for (const glm::vec2 corner : {glm::vec2(0.0005f), glm::vec2(0.9995f, 0.0005f),
                                       glm::vec2(0.0005f, 0.9995f), glm::vec2(0.9995f)}) {
            EXPECT_NEAR(alpha_at(image, corner), c.corner, tolerance) << c.strength;
        }
    }
    blind.material->set_parameter("strength", 0.0f);
    EXPECT_EQ(UiWindow::pixel(window.draw(), 100, 100), glm::ivec4(255, 255, 255, 255));
}

}  // namespace
