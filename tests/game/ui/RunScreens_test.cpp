// The pause panel, the result panel, the pause button and the hit flash in the main
// scene, and what a broken HUD layout does to the start-up.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/AssetRoot.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/ColorRect.h"
#include "engine/ui/Label.h"
#include "game/BallVisuals.h"
#include "game/CameraController.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/PauseMenu.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"
#include "support/RunBinary.h"
#include "support/SyntheticInput.h"
#include "support/TempDir.h"

namespace {

// Counts the input events that reach the game beneath the UI.
struct GameSide : Node {
    // A click swallowed by the UI leaves this at 0, so the tests read it after clicking to show
    // that nothing leaked through to the steering.
    int events = 0;
    void _unhandled_input(InputEvent&) override { ++events; }
};

// The effect the pool's most recent voice plays ("" for none).
std::string last_sound() {
    // sfx_next() is the voice the next sound will take, so the latest one sits just behind it on a
    // ring. With sfx_next() at 0 the sum gives SFX_POOL_SIZE - 1, the last voice; without the
    // added pool size it would give -1.
    AudioManager& audio = audio_manager();
    const int last =
        (audio.sfx_next() + AudioManager::SFX_POOL_SIZE - 1) % AudioManager::SFX_POOL_SIZE;
    // The name is looked up backwards, by comparing the voice's stream with each loaded effect. A
    // stream that matches none falls through to the empty name.
    const auto stream = audio.mixer().stream(audio.sfx_player(last));
    for (const auto& [name, effect] : audio.sfx()) {
        if (effect == stream) return name;
    }
    return "";
}

// Members are built in the order they are declared: the scene must come first, because the input
// and both nodes hang on its tree. The constructor then starts an endless run and lets five ticks
// pass, so each test begins in the middle of play.
struct ScreensInRun : ::testing::Test {
    HeadlessScene scene;
    SyntheticInput input{scene.tree, {720.0f, 1280.0f}};
    GameSide& game_side = scene.root().create_child<GameSide>();
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());

    ScreensInRun() {
        game.start_endless();
        scene.run_ticks(5);
    }
    // Ends the run by the same signal a real death sends. The score carries a fraction that the
    // panel drops: 850 is stored as 850.5 and still shows as 850.
    void end_the_run(int score) {
        game._score = score + 0.5;
        signal_bus().player_died.emit();
    }
};

TEST_F(ScreensInRun, ThePauseButtonClicksThenPausesAndNeverReachesTheSteering) {
    game.player.shield_active = true;  // a tap that reached the game would throw it
    scene.run_frame();                 // the layout places the button
    std::string heard_when_paused;
    // The spy reads the last sound from inside the signal, which pins the order. A click that
    // started only after the emission would not be heard here yet.
    auto spy = game.hud->pause_pressed.connect([&] { heard_when_paused = last_sound(); });
    input.click(*game.hud->pause_button());
    EXPECT_EQ(game.state, GameManager::State::PAUSED);
    EXPECT_TRUE(game.pause_menu->visible());
    EXPECT_EQ(heard_when_paused, "click");
    EXPECT_EQ(game_side.events, 0);
    EXPECT_TRUE(game.player.shield_active);
}

TEST_F(ScreensInRun, WhilePausedTheDimLayerCoversThePauseButton) {
    game.pause_game();
    scene.run_frame();
    // The button keeps its place under the pause panel, so the click below lands exactly on it. It
    // must neither press the button nor fall through to the game.
    int presses = 0;
    auto spy = game.hud->pause_pressed.connect([&] { ++presses; });
    input.click(*game.hud->pause_button());
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(game_side.events, 0);
    EXPECT_EQ(game.state, GameManager::State::PAUSED);
}

TEST_F(ScreensInRun, CancelOnThePausePanelResumesWithoutAClick) {
    input.key(SDL_SCANCODE_ESCAPE, true);
    input.key(SDL_SCANCODE_ESCAPE, false);
    ASSERT_EQ(game.state, GameManager::State::PAUSED);
    // The voice index serves as a play counter: each sound takes the next voice, so the same index
    // after resuming means that none was taken. The release sent before this makes the second
    // Escape a separate press.
    const int voice = audio_manager().sfx_next();
    input.key(SDL_SCANCODE_ESCAPE, true);
    input.key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
    EXPECT_FALSE(game.pause_menu->visible());
    EXPECT_EQ(audio_manager().sfx_next(), voice);  // nothing played
}

TEST_F(ScreensInRun, ThePanelButtonsClickThenDoTheirWork) {
    game.pause_game();
    scene.run_frame();
    // The stack holds the title, then resume, restart and menu.
    auto& box = *game.pause_menu->get_node_as<Control>("Center/Panel/Box");
    // The title takes index 0, which puts the menu button at 3. The text check reports a reordered
    // stack, where the click would go to a different button.
    auto& menu = *dynamic_cast<Button*>(box.child(3));
    EXPECT_EQ(menu.text(), "منوی اصلی");
    input.click(menu);
    EXPECT_EQ(last_sound(), "click");
    EXPECT_EQ(game.state, GameManager::State::MENU);
    // Going to the menu from a pause has to lift the tree's pause too, or it would carry over into
    // the menu.
    EXPECT_FALSE(scene.tree.paused());
    EXPECT_FALSE(game.pause_menu->visible());
    EXPECT_FALSE(game.hud->visible());
}

// best_before is the saved record when the run ends. The sub line and its colour depend on how the
// score compares with it.
struct ResultCase : NamedCase<ResultCase> {
    int best_before;
    int score;
    const char* sub;
    glm::vec4 sub_color;
};

class ResultPanel : public ScreensInRun, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultPanel, ShowsTheRunAndTheRecordSixTenthsOfASecondAfterTheEnd) {
    // Set before the run ends, because the panel's sub line comes from comparing the score with
    // this record.
    global().high_score = GetParam().best_before;
    game._on_coin_picked();
    game._on_coin_picked();
    game._on_coin_picked();
    end_the_run(GetParam().score);
    EXPECT_FALSE(game.hud->visible());
    scene.run_ticks(35);  // 0.58 s
    EXPECT_FALSE(game.game_over_screen->visible());
    // At 60 ticks a second, 35 ticks are 0.583 s and 37 are 0.617 s. The two checks bracket the
    // 0.6 s delay without fixing the exact tick on which the panel opens.
    scene.run_ticks(2);
    ASSERT_TRUE(game.game_over_screen->visible());
    const GameOverScreen& panel = *game.game_over_screen;
    EXPECT_EQ(panel.title_label().text(), "پایان دور!");
    EXPECT_EQ(panel.result_label().text(), "امتیاز این دور: " + std::to_string(GetParam().score));
    EXPECT_EQ(panel.sub_label().text(), GetParam().sub);
    EXPECT_EQ(panel.sub_label().font_color(), GetParam().sub_color);
    EXPECT_EQ(panel.coins_label().text(), "سکه\u200Cهای این دور: 3");
    game.start_endless();
    EXPECT_FALSE(game.game_over_screen->visible());
    EXPECT_TRUE(game.hud->visible());
}

// A tie is no record: 900 against 900 shows the old best in soft white, just as 850 does. Only
// 950, which beats it, gets the gold line.
INSTANTIATE_TEST_SUITE_P(
    Runs, ResultPanel,
    ::testing::Values(ResultCase{"BelowTheBest", 900, 850, "بهترین رکورد: 900", {1, 1, 1, 0.85f}},
                      ResultCase{"EqualToTheBest", 900, 900, "بهترین رکورد: 900", {1, 1, 1, 0.85f}},
                      ResultCase{
                          "ANewRecord", 900, 950, "رکورد جدید! آفرین", {1.0f, 0.84f, 0.25f, 1.0f}}),
    CaseName());

TEST(GameOverScreen, APlainResultAfterARecordIsWhiteAgain) {
    HeadlessScene scene;
    GameOverScreen& panel = scene.root().create_child<GameOverScreen>();
    EXPECT_FALSE(panel.visible());
    EXPECT_EQ(panel.title_label().text(), "");
    // One panel shows both results because its labels live on between runs. The second call has to
    // set the plain colour itself, or the gold of the record would stay.
    panel.show_result(950, 950, true, 0);
    EXPECT_EQ(panel.sub_label().font_color(), GameOverScreen::RECORD_COLOR);
    panel.show_result(850, 950, false, 0);
    EXPECT_EQ(panel.sub_label().text(), "بهترین رکورد: 950");
    EXPECT_EQ(panel.sub_label().font_color(), GameOverScreen::BEST_COLOR);
}

TEST_F(ScreensInRun, TheHitFlashFadesFromHalfToNothingInFourTenths) {
    const auto& flash = *game._flash;
    EXPECT_EQ(flash.color, glm::vec4(1.0f, 0.35f, 0.3f, 0.0f));
    end_the_run(10);
    // The fade is linear and moves only the alpha. It starts at 0.5, and after 12 of its 24 ticks
    // 0.5 * (1 - 0.2 / 0.4) leaves 0.25.
    EXPECT_FLOAT_EQ(flash.color.a, 0.5f);
    scene.run_ticks(12);  // 0.2 s
    EXPECT_NEAR(flash.color.a, 0.25f, 1e-4);
    scene.run_ticks(12);  // 0.4 s
    EXPECT_NEAR(flash.color.a, 0.0f, 1e-4);
    EXPECT_EQ(glm::vec3(flash.color), glm::vec3(1.0f, 0.35f, 0.3f));
}

TEST_F(ScreensInRun, WithReducedMotionADeathNeitherFlashesNorShakes) {
    global().reduced_motion = true;
    end_the_run(10);
    // Thirty ticks are 0.5 s, longer than the 0.4 s flash. Each tick is checked, since a short
    // flash or shake could be over before a single look at the end.
    for (int i = 0; i < 30; ++i) {
        scene.run_ticks(1);
        ASSERT_EQ(game._flash->color.a, 0.0f) << "tick " << i;
        ASSERT_EQ(game.camera.h_offset, 0.0f) << "tick " << i;
        ASSERT_EQ(game.camera.v_offset, 0.0f) << "tick " << i;
    }
    EXPECT_EQ(game.state, GameManager::State::GAMEOVER) << "the rest of the death goes on";
}

TEST_F(ScreensInRun, WithReducedMotionTheBallsGlowNeitherBlinksNorBreathes) {
    global().reduced_motion = true;
    game.player._invuln_time = 0.9;  // its last second, which blinks
    // Fifty ticks are 0.83 s, so of the 0.9 s about 0.07 s is left at the end and the ball stays
    // within its blinking second for the whole loop.
    for (int i = 0; i < 50; ++i) {
        scene.run_ticks(1);
        ASSERT_TRUE(game.player.visuals().glow().visible()) << "tick " << i;
        ASSERT_FLOAT_EQ(game.player.visuals().glow_material().emission_energy, 1.9f)
            << "tick " << i;
    }
}

TEST_F(ScreensInRun, ADeathSoonAfterAnotherFlashDoesNotFlashAgain) {
    end_the_run(10);
    scene.run_ticks(6);  // 0.1 s, the first flash half gone
    // The fade has reached 0.375 here and falls to about 0.25 by the second death. A second flash
    // would put it back to 0.5, above this value, which the comparison below would catch.
    const float fading = game._flash->color.a;
    game.start_endless();
    scene.run_ticks(6);
    end_the_run(10);
    EXPECT_LT(game._flash->color.a, fading) << "the first flash fades on; no second starts";
    scene.run_ticks(30);
    game.start_endless();
    scene.run_ticks(1);
    // By now 43 ticks, about 0.72 s, have passed since the flash began, and a new one is allowed.
    end_the_run(10);
    EXPECT_FLOAT_EQ(game._flash->color.a, 0.5f) << "after the gap a death flashes again";
}

TEST_F(ScreensInRun, TheScreensStackInTheirOrderOverTheWholeLayer) {
    Node* layer = game.get_node("UI");
    ASSERT_NE(dynamic_cast<CanvasLayer*>(layer), nullptr);
    const char* order[] = {"HUD",      "BlindOverlay", "HitFlash",
                           "MainMenu", "PauseMenu",    "GameOverScreen"};
    // Child order is stacking order: PauseMenu comes after HUD, which lets its dim layer take
    // clicks aimed at the pause button. The count is asserted first so that the loop stays within
    // the children.
    ASSERT_EQ(layer->child_count(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        auto* screen = dynamic_cast<Control*>(layer->child(i));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->name(), order[i]);
        EXPECT_EQ(screen->get_global_rect(), (Rect2{{0, 0}, {720, 1280}})) << order[i];
    }
}

// line holds the message alone. The tests add the program's prefix and the line break around it.
struct BrokenLayout : NamedCase<BrokenLayout> {
    const char* text;  // null: no file
    const char* line;
};

class BrokenHudLayout : public ::testing::TestWithParam<BrokenLayout> {};

TEST_P(BrokenHudLayout, EndsTheStartUpWithOneLineAndStatusOne) {
    TempDir assets;
    // The folder is made even when no file follows, so in that case the layout file itself is what
    // is missing.
    std::filesystem::create_directories(assets.path() / "scenes/ui");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before anything reads it.
    if (GetParam().text) std::ofstream(assets.path() / "scenes/ui/HUD.json") << GetParam().text;
    // This must be in place before the manager is added, because adding it is what loads the
    // layout.
    ScopedAssetRoot root(assets.path());
    HeadlessScene scene;
    ::testing::internal::CaptureStderr();
    scene.root().add_child(std::make_unique<GameManager>());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The whole captured text is compared, so a second error line would fail the test as well.
    EXPECT_EQ(errors, std::string("zarvel: ") + GetParam().line + "\n");
    EXPECT_TRUE(scene.tree.quit_requested());
    // The quit was already requested during start-up, so run() has only to hand back the status,
    // 1.
    EXPECT_EQ(scene.runtime.run(), 1);
}

// Repeats the cases on the real program, which finds the broken layout through its environment
// instead of a scoped root.
TEST_P(BrokenHudLayout, EndsTheProgramWithThatLineOnItsErrorOutput) {
    TempDir data;
    std::filesystem::create_directories(data.path() / "scenes/ui");
    if (GetParam().text) std::ofstream(data.path() / "scenes/ui/HUD.json") << GetParam().text;
    RunOptions options;
    options.set_env = {{"ZARVEL_DATA_DIR", data.path().string()}};
    const BinaryRun run = run_binary({"--headless", "--autotest"}, options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.errors, std::string("zarvel: ") + GetParam().line + "\n");
    EXPECT_EQ(run.output.find("[autotest]"), std::string::npos);  // nothing ran
}

// The third layout is valid JSON with a score and a record label, so it parses and fails only when
// CoinCount is looked up.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BrokenHudLayout,
    ::testing::Values(
        BrokenLayout{"Missing", nullptr, "scenes/ui/HUD.json: the layout file is missing"},
        BrokenLayout{"Malformed", "{\"type\": \"Control\",",
                     "scenes/ui/HUD.json: the layout is not valid JSON"},
        BrokenLayout{"WithoutTheCoinCount",
                     R"({"type": "Control", "name": "HUD", "children": [
                         {"type": "MarginContainer", "name": "Top", "children": [
                           {"type": "Label", "name": "Score"},
                           {"type": "Label", "name": "Record"}]}]})",
                     "scenes/ui/HUD.json: widget \"CoinCount\" (by unique name) is missing"}),
    CaseName());

}  // namespace
