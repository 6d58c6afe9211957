#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "XKeyboard.h"
#include "support/FileUtil.h"
#include "support/InstallBuild.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"
#include "support/VirtualPad.h"
#include "support/WindowedGame.h"

namespace {

namespace fs = std::filesystem;

// The game in a real window under Xvfb; devices and keys reach it through SDL as a
// player's would.
using DesktopGame = WindowedGame;

TEST_F(DesktopGame, AControllerPluggedInDuringARunSteersAndPausesItWhenUnplugged) {
    frames(20);
    VirtualPad pad(true);
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    frames(2);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    frames(30);  // half a second at 7 units a second
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    frames(2);
    EXPECT_NEAR(target(), 3.5, 0.3);

    // Unplugged with the stick held: the run pauses and nothing stays held.
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    frames(1);
    pad.unplug();
    frames(2);
    EXPECT_EQ(game->state, GameManager::State::PAUSED);
    const double paused_at = target();
    press_key(SDL_SCANCODE_ESCAPE);
    frames(10);
    ASSERT_EQ(game->state, GameManager::State::PLAYING);
    EXPECT_NEAR(target(), paused_at, 1e-9) << "the lost stick still steered";

    // Another one plugged in steers again.
    VirtualPad again(true);
    frames(2);
    again.set_axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    frames(30);
    EXPECT_LT(target(), paused_at - 3.0);
    EXPECT_EQ(game->state, GameManager::State::PLAYING);
}

TEST_F(DesktopGame, TheControllerRumblesWhenTheBallFallsToItsDeath) {
    VirtualPad pad(true);
    frames(2);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);  // over the right edge
    for (int i = 0; i < 600 && game->state == GameManager::State::PLAYING; ++i)
        frames(1);
    ASSERT_EQ(game->state, GameManager::State::GAMEOVER);
    // Booster pads on the way may have rumbled too; the death shakes the strong motor
    // at full strength.
    int full = 0;
    for (const auto& [strong, weak] : pad.rumbles)
        full += strong == 65535 ? 1 : 0;
    EXPECT_EQ(full, 1);
}

TEST_F(DesktopGame, F12SavesWhatTheWindowShowsIntoThePicturesFolder) {
    const TempDir pictures;
    const ScopedEnv folder("XDG_PICTURES_DIR", (pictures.path() / "Shots").string());
    frames(10);
    press_key(SDL_SCANCODE_F12);
    frames(1);
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(pictures.path() / "Shots"))
        saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    const std::string name = saved.front().filename().string();
    EXPECT_EQ(name.rfind("zarvel-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("zarvel-YYYYMMDD-HHMMSS.png").size()) << name;
    const auto [width, height] = png_size(saved.front());
    EXPECT_EQ(static_cast<int>(width), window().drawable_size().x);
    EXPECT_EQ(static_cast<int>(height), window().drawable_size().y);
}

// Xvfb has no window manager, which on a desktop gives the old size back; the test
// holds the game to what it asks for.
TEST_F(DesktopGame, F11SwitchesFullScreenAndBack) {
    press_key(SDL_SCANCODE_F11);
    frames(3);
    EXPECT_TRUE(window().is_fullscreen());
    EXPECT_EQ(window().size(), window().screen_size());
    press_key(SDL_SCANCODE_F11);
    frames(3);
    EXPECT_FALSE(window().is_fullscreen());
    EXPECT_EQ(game->state, GameManager::State::PLAYING) << "F11 is no game key";
}

// Real key presses of the X server (XTest) by key position, under the Persian layout
// that most of the game's players type on.
struct PersianKeyboard : DesktopGame {
    XKeyboard keyboard;
    int a_place = 0, d_place = 0, left_arrow = 0;

    void SetUp() override {
        ASSERT_TRUE(keyboard.connected());
        // Where A and D sit, read off the US layout the server starts with.
        a_place = keyboard.key_code("a");
        d_place = keyboard.key_code("d");
        left_arrow = keyboard.key_code("Left");
        ASSERT_NE(a_place, 0);
        ASSERT_TRUE(keyboard.set_layout("ir"));
        // The layout took: the key in A's place now types a Persian letter.
        ASSERT_EQ(keyboard.key_code("Arabic_sheen"), a_place);
        DesktopGame::SetUp();
        SDL_RaiseWindow(window().sdl_window());
        SDL_SetWindowInputFocus(window().sdl_window());
        SDL_WarpMouseInWindow(window().sdl_window(), 180, 320);
        frames(5);
        // SDL reads the layout too: bound by letter, A's place would steer nothing.
        ASSERT_NE(SDL_GetKeyFromScancode(SDL_SCANCODE_A), SDLK_a);
    }
    void TearDown() override { keyboard.set_layout("us"); }

    void hold(int key, bool down) { keyboard.hold(key, down); }
};

TEST_F(PersianKeyboard, TheKeysWhereAAndDSitSteer) {
    const double start = target();
    hold(a_place, true);
    frames(30);
    hold(a_place, false);
    frames(2);
    EXPECT_LT(target(), start - 3.0) << "A's place steers left";

    const double after_left = target();
    hold(d_place, true);
    frames(30);
    hold(d_place, false);
    frames(2);
    EXPECT_GT(target(), after_left + 3.0) << "D's place steers right";

    const double after_right = target();
    hold(left_arrow, true);
    frames(15);
    hold(left_arrow, false);
    frames(2);
    EXPECT_LT(target(), after_right - 1.5) << "the arrows steer as before";
}

// The installed game under Xvfb, its data folder read-only as for a player who does
// not own /usr/share: the autotest's screenshots go to the player's data folder.
TEST(InstalledGame, WindowedAutotestShotsGoToTheDataFolderWhenTheRootIsReadOnly) {
    const TempDir top;
    const fs::path prefix = top.path() / "usr";
    const BinaryRun installed = install_build(prefix);
    ASSERT_EQ(installed.exit_code, 0) << installed.output;
    const fs::path root = prefix / "share/zarvel";
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    RunOptions options;
    options.merge_stderr = true;
    options.unset_env = {"ZARVEL_DATA_DIR"};
    options.data_home = top.path() / "data";
    // Root writes anywhere; without its capabilities it is held to the mode bits.
    std::vector<std::string> arguments = {(prefix / "bin/zarvel").string(), "--autotest", "--seed",
                                          "3"};
    if (geteuid() == 0) {
        options.program = "/usr/bin/setpriv";
        arguments.insert(arguments.begin(), {"--bounding-set=-all", "--inh-caps=-all", "--"});
    } else {
        options.program = arguments.front();
        arguments.erase(arguments.begin());
    }
    const BinaryRun run = run_binary(arguments, options);
    fs::permissions(root, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(run.exit_code, 0) << run.output;

    const fs::path data = top.path() / "data/zarvel";
    for (const char* shot : {"autotest_shot_100.png", "autotest_shot_250.png"}) {
        EXPECT_NE(run.output.find("[autotest] SCREENSHOT " + (data / shot).string()),
                  std::string::npos)
            << shot << " in\n"
            << run.output;
        EXPECT_GT(png_size(data / shot)[0], 0u) << shot;
        EXPECT_FALSE(fs::exists(root / shot));
    }
    EXPECT_GT(png_size(data / "autotest_shot_pause.png")[0], 0u);
    EXPECT_EQ(run.output.find("ALSA lib"), std::string::npos) << "the back end's own lines";
}

}  // namespace
