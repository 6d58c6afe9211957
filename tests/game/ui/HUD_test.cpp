/*
 * Checks the in-run display inside a complete headless game. Some tests write effect timers on the
 * ball and call _update_powerup_hud(), which turns them into colours and shares for the slots;
 * others hand entries, scores or coins to the HUD directly. Because that update is called by hand,
 * no tick passes between setting a timer and reading its bar, so shares can be compared exactly.
 * Effects are recognised by the colour of their icon.
 */
#include "game/ui/HUD.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasMaterial.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextureRect.h"
#include "game/GameManager.h"
#include "game/ItemIcons.h"
#include "game/Player.h"
#include "game/ui/BlindOverlay.h"
#include "support/HeadlessScene.h"

namespace {

// slot() results are compared exactly with these, so each must equal the game's own colour for
// that effect in every component.
constexpr glm::vec4 SHIELD{0.35f, 0.75f, 1.0f, 1.0f};
constexpr glm::vec4 MAGNET{0.95f, 0.3f, 0.7f, 1.0f};
constexpr glm::vec4 BOOST{1.0f, 0.75f, 0.15f, 1.0f};
constexpr glm::vec4 INVERT{0.4f, 0.95f, 0.3f, 1.0f};

// The main scene in a run, as the binary builds it.
struct HudInRun : ::testing::Test {
    HeadlessScene scene;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    HUD& hud = *game.hud;
    Player& ball = game.player;

    HudInRun() {
        // The HUD is read only after a run has begun and two ticks have passed.
        game.start_endless();
        scene.run_ticks(2);
    }
    // What slot `i` shows: its colour and the share of its bar, or nothing.
    std::optional<std::pair<glm::vec4, float>> slot(std::size_t i) const {
        const HUD::EffectSlot& shown = hud.effect_slots().at(i);
        // A hidden slot may still hold the colour and bar of an effect that ended, so it reads as
        // nothing.
        if (!shown.root->visible()) return std::nullopt;
        // The right anchor is a fraction of the parent's width, which makes it the share of the
        // bar directly.
        return std::pair{shown.icon->modulate, shown.bar->anchor_right};
    }
    std::size_t shown_slots() const {
        std::size_t count = 0;
        for (std::size_t i = 0; i < hud.effect_slots().size(); ++i)
            count += slot(i).has_value();
        return count;
    }
};

TEST_F(HudInRun, ItsLayoutHasSixEffectSlotsAllHiddenAtTheStart) {
    ASSERT_EQ(hud.effect_slots().size(), 6u);
    EXPECT_EQ(shown_slots(), 0u);
    EXPECT_TRUE(hud.visible());
    EXPECT_EQ(hud.score_label()->text(), "0");
    EXPECT_EQ(hud.coins_label()->text(), "0");
}

TEST_F(HudInRun, RunningEffectsPackIntoTheFirstSlotsAndMoveUpWhenOneEnds) {
    ball.shield_active = true;
    // Half the duration left gives a bar of 0.5. The shield is a plain flag without a timer, so
    // its bar is full.
    ball.invert_time_left = Player::INVERT_DURATION / 2;
    game._update_powerup_hud();
    EXPECT_EQ(slot(0), std::pair(SHIELD, 1.0f));
    EXPECT_EQ(slot(1), std::pair(INVERT, 0.5f));
    EXPECT_EQ(shown_slots(), 2u);
    // With the first effect gone, the second must move from slot 1 to slot 0 and leave no gap.
    ball.shield_active = false;  // the shield breaks
    game._update_powerup_hud();
    EXPECT_EQ(slot(0), std::pair(INVERT, 0.5f));
    EXPECT_EQ(shown_slots(), 1u);
}

TEST_F(HudInRun, AllSixEffectsShowInTheirOrder) {
    ball.shield_active = true;
    ball.magnet_time_left = 2.0;  // a quarter of its 8 s
    ball.boost_time_left = Player::BOOST_DURATION;
    // One second left shows as 0.25, so the blind effect's full bar stands for 4 s; likewise 2 s
    // of quake show as 0.5.
    ball.blind_time_left = 1.0;
    ball.invert_time_left = 5.0;
    ball.quake_time_left = 2.0;
    // Seven effects run at this point, yet only six slots may show.
    ball.fantom_time_left = 1.0;  // no bar of its own
    game._update_powerup_hud();
    ASSERT_EQ(shown_slots(), 6u);
    EXPECT_EQ(slot(0), std::pair(SHIELD, 1.0f));
    EXPECT_EQ(slot(1), std::pair(MAGNET, 0.25f));
    EXPECT_EQ(slot(2), std::pair(BOOST, 1.0f));
    EXPECT_EQ(slot(3), std::pair(glm::vec4(0.55f, 0.3f, 0.9f, 1.0f), 0.25f));
    EXPECT_EQ(slot(4), std::pair(INVERT, 1.0f));
    EXPECT_EQ(slot(5), std::pair(glm::vec4(1.0f, 0.2f, 0.15f, 1.0f), 0.5f));
    // Each bar carries the sign of its item, the one the item shows above it.
    for (int i = 0; i < POWER_UP_TYPE_COUNT; ++i) {
        // While all six run, slot i holds the power-up whose enum value is i, so the cast ties the
        // slot order to the enum order.
        const HUD::EffectSlot& shown = hud.effect_slots()[i];
        EXPECT_EQ(shown.sign->texture, ItemIcons::texture(static_cast<PowerUpType>(i))) << i;
        EXPECT_EQ(shown.sign->parent(), shown.icon) << "tinted with the icon";
    }
    // When the shield breaks, the magnet's sign moves up with its colour.
    ball.shield_active = false;
    game._update_powerup_hud();
    EXPECT_EQ(hud.effect_slots()[0].sign->texture, ItemIcons::texture(PowerUpType::MAGNET));
}

TEST_F(HudInRun, AnIconIsTintedOnlyWhenItsColourChanges) {
    const HUD::EffectEntry magnet[] = {{MAGNET, 0.9}};
    hud.set_effects(magnet);
    Control& icon = *hud.effect_slots()[0].icon;
    EXPECT_EQ(icon.modulate, MAGNET);
    // This grey works as a marker: it survives only if the HUD skips the write. The HUD must
    // therefore compare with the colour it last applied, not with what the icon holds now.
    icon.modulate = glm::vec4(0.5f);  // a tint the HUD did not write
    const HUD::EffectEntry later[] = {{MAGNET, 0.4}};
    hud.set_effects(later);
    EXPECT_EQ(icon.modulate, glm::vec4(0.5f));  // the same colour is not applied again
    EXPECT_FLOAT_EQ(hud.effect_slots()[0].bar->anchor_right, 0.4f);
    const HUD::EffectEntry boost[] = {{BOOST, 1.0}};
    hud.set_effects(boost);
    EXPECT_EQ(icon.modulate, BOOST);
}

TEST_F(HudInRun, BarsShowTheShareLeftClampedAndExtraEntriesAreDropped) {
    // Eight entries meet six slots, so the last two are dropped. A share of -0.3 becomes 0 and 1.7
    // becomes 1, and the entry at 0 keeps its slot.
    std::vector<HUD::EffectEntry> many(8, {MAGNET, 0.5});
    many[0].frac = -0.3;
    many[1].frac = 1.7;
    hud.set_effects(many);
    EXPECT_EQ(shown_slots(), 6u);
    EXPECT_EQ(slot(0)->second, 0.0f);
    EXPECT_EQ(slot(1)->second, 1.0f);
    EXPECT_EQ(hud.effect_slots()[0].bar->offset_right, 0.0f);
    hud.set_effects({});
    EXPECT_EQ(shown_slots(), 0u);
}

TEST_F(HudInRun, TheBlindVignetteIsFullUntilItsLastHalfSecond) {
    // The strength is the time left divided by 0.5 s, at most 1: 0.25 s gives 0.5.
    const struct {
        double left;
        float strength;
    } cases[] = {{4.0, 1.0f}, {0.5, 1.0f}, {0.25, 0.5f}, {0.0, 0.0f}};
    for (const auto& c : cases) {
        ball.blind_time_left = c.left;
        game._update_powerup_hud();
        EXPECT_FLOAT_EQ(game._blind_mat->parameter("strength"), c.strength) << c.left;
    }
    // The vignette is set to full first, so the zero after start_endless() can only come from the
    // reset.
    ball.blind_time_left = 3.0;
    game._update_powerup_hud();
    game.start_endless();  // a new run clears it
    EXPECT_FLOAT_EQ(game._blind_mat->parameter("strength"), 0.0f);
}

TEST_F(HudInRun, TheLabelsReadTheRecordTheScoreAndTheCoins) {
    hud.setup_run(850);
    EXPECT_EQ(hud.record_label()->text(), "رکورد: 850");
    hud.set_score(0);
    EXPECT_EQ(hud.score_label()->text(), "0");
    hud.set_coins(12);
    EXPECT_EQ(hud.coins_label()->text(), "12");
}

TEST_F(HudInRun, TheFrameRateIsRewrittenEveryThirtyFramesAlsoPausedOrHidden) {
    // Waiting stops on the very tick that writes the text, so a new count of thirty starts here:
    // 29 more ticks leave the cleared label empty and the next one fills it.
    scene.run_until([&] { return !hud.fps_label()->text().empty(); }, 60);
    EXPECT_EQ(hud.fps_label()->text(), "FPS 60");
    game.pause_game();
    hud.hide();
    hud.fps_label()->set_text("");
    scene.run_ticks(29);
    EXPECT_EQ(hud.fps_label()->text(), "");
    scene.run_ticks(1);
    EXPECT_EQ(hud.fps_label()->text(), "FPS 60");
}

TEST_F(HudInRun, TheScoreLabelFollowsTheWholeScoreAndTheCoinCount) {
    scene.run_until([&] { return game._score >= 3.0; }, 600);
    // The label drops the fraction, so a score of 3.04 reads 3.
    EXPECT_EQ(hud.score_label()->text(), std::to_string(static_cast<int>(game._score)));
    game._on_coin_picked();
    game._on_coin_picked();
    EXPECT_EQ(hud.coins_label()->text(), "2");
}

}  // namespace
