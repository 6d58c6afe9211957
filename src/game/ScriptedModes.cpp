/*
 * Plays the game from a script, without a person at the controls. The soak and the autotest
 * advance a shared tick counter on each step and act on chosen ticks, while the shots run as a
 * coroutine that waits for frames and seconds between scenes. They all change the game, the ball
 * or the menu directly, report through the log and finish by asking the scene tree to quit.
 */
#include "game/ScriptedModes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/assets/AssetRoot.h"
#include "engine/platform/RuntimeMonitors.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "game/Player.h"
#include "game/ui/MainMenu.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/Services.h"

namespace {
// Rounds down, so 12.9 is logged as 12; a plain cast would differ below zero, where -0.5 gives -1
// here.
int whole(double score) {
    return static_cast<int>(std::floor(score));
}
}  // namespace

// An empty output folder falls back to the asset root. The log connects its event lines only when
// the autotest is among the modes.
ScriptedModes::ScriptedModes(GameManager& game, const GameManager::Options& options)
    : _game(game),
      _player(game.player),
      _modes(options.modes),
      _headless(options.headless),
      _view(options.view),
      _window(options.window),
      _output_folder(options.output_folder.empty() ? AssetRoot::path() : options.output_folder),
      _log(game, options.modes.has(RunMode::AUTOTEST)) {}

ScriptedModes::~ScriptedModes() {
    // Timers outlive the modes: none may call back into them.
    for (const SceneTree::TimerId id : {_pause_shot_timer, _resume_timer}) {
        // An id of 0 means that no timer is pending; each callback resets its own id when it
        // fires.
        if (id) _tree().cancel_timer(id);
    }
}

// The game must be inside a tree whenever this is called, which includes destruction with a timer
// still pending.
SceneTree& ScriptedModes::_tree() const {
    return *_game.tree();
}

void ScriptedModes::step() {
    // The soak wins when both modes are set. They share one tick counter, so a step runs only one
    // of them.
    if (_modes.has(RunMode::SOAK)) {
        _soak_step();
    } else if (_modes.has(RunMode::AUTOTEST)) {
        _autotest_step();
    }
}

// --- The soak: a long unattended run that reports what is alive.

void ScriptedModes::_soak_step() {
    ++_autotest_tick;
    // Written on every step, so a target set from elsewhere does not last. The top-up below works
    // the same way: it raises the time left to at least 1.0 and leaves a longer one alone.
    _player.target_offset = 0.0;
    // An endless fantom: the ball smashes whatever it meets.
    _player.fantom_time_left = std::max(_player.fantom_time_left, 1.0);
    // A new run follows at once, so the soak reaches its full length however many runs that takes.
    if (_game.state == GameManager::State::GAMEOVER) _game.start_endless();
    if (_autotest_tick % SOAK_REPORT_TICKS == 0) {
        _log.soak_report(_autotest_tick, RuntimeMonitors::sample(_tree()), whole(_game._score));
    }
    if (_autotest_tick >= SOAK_TICKS) {
        _log.soak_end();
        _tree().quit(0);
    }
}

// --- The autotest.

void ScriptedModes::_autotest_step() {
    _autotest_tick += 1;
    if (_autotest_tick == 5 || _autotest_tick == 310) {
        // Worn at once; the save at the run's end keeps the skin then active.
        global().active_skin = _autotest_tick == 5 ? "lava" : "neon";
        _player.refresh_skin();
    }
    // Calling the pick-up handler directly means that no item has to lie on the track at this
    // moment.
    if (_autotest_tick == 90) {
        _game._on_powerup_picked(PowerUp::SHIELD);
        _game._on_powerup_picked(PowerUp::MAGNET);
        _game._on_powerup_picked(PowerUp::BOOST);
    }
    // The pause and the steer off the edge are skipped when no run is being played. The two
    // earlier steers are written in any state.
    const bool playing = _game.state == GameManager::State::PLAYING;
    // Each branch waits for a different tick, so their order in the chain has no effect: the pause
    // at 260 happens before the steer at 320, although it is written after it.
    if (_autotest_tick == 120) {
        _player.target_offset = -2.0;
    } else if (_autotest_tick == 200) {
        _player.target_offset = 2.0;
    } else if (_autotest_tick == 320 && playing) {
        _log.autotest("STEER_OFF_EDGE");
        _player.target_offset = Global::MAX_STEER_OFFSET;
    } else if (_autotest_tick == 260 && playing) {
        _autotest_pause();
    }
    // Reports on ticks 60, 120, 180 and so on. This stands before the game-over check, so the
    // reports continue while the end is counted down.
    if (_autotest_tick % 60 == 0) {
        _log.autotest_tick(_autotest_tick, _game.state, _player.global_position(),
                           whole(_game._score), _game._run_coins);
    }
    if (!_headless && (_autotest_tick == 100 || _autotest_tick == 250)) {
        const std::string name = "autotest_shot_" + std::to_string(_autotest_tick) + ".png";
        _log.autotest_screenshot(_capture_view(name).string());
    }
    // The autotest ends only by way of a game over. From then on the steps are counted: the music
    // stops at 60, and at 90 the end is logged and the tree quits, 30 steps later.
    if (_game.state != GameManager::State::GAMEOVER) return;
    _autotest_over_ticks += 1;
    if (_autotest_over_ticks == 60) audio_manager().stop_music();
    if (_autotest_over_ticks == 90) {
        _log.autotest_end();
        _tree().quit(0);
    }
}

void ScriptedModes::_autotest_pause() {
    _log.autotest("PAUSE");
    _game.pause_game();
    // Both timers run through the pause.
    if (!_headless) {
        // At 0.2 seconds the shot falls before the resume at 0.35, so the game is still paused
        // when it is taken.
        _pause_shot_timer = _tree().create_timer(0.2, true, [this] {
            _pause_shot_timer = 0;
            _capture_view("autotest_shot_pause.png");
            _log.autotest("SCREENSHOT pause");
        });
    }
    // This timer has to run during the pause, because it is what ends the pause; one that stopped
    // with the game would never fire.
    _resume_timer = _tree().create_timer(0.35, true, [this] {
        _resume_timer = 0;
        _log.autotest("RESUME");
        _game.resume_game();
    });
}

std::filesystem::path ScriptedModes::_capture_view(const std::string& file_name) {
    const std::filesystem::path path = _output_folder / file_name;
    // The path is returned even without a view, so the caller can log the name in either case.
    if (!_view) return path;
    // A capture that cannot be written is not reported.
    if (const auto image = _view->capture()) image->save_png(path.string());
    return path;
}

// --- The shots.

void ScriptedModes::start_shots() {
    // The member holds the task while it is suspended at its waits, long after this call has
    // returned.
    _shots = _run_shots();
    _shots.start();
}

// Each wait hands control back to the tree, so the game moves on between shots. The order matters,
// because every scene starts from the state that the one before it left.
Task<> ScriptedModes::_run_shots() {
    SceneTree& tree = _tree();
    std::error_code ignored;
    // A folder that already exists is no error, and if it cannot be created the script still goes
    // through all its scenes.
    std::filesystem::create_directories(_output_folder / "shots", ignored);
    if (_window) {
        _window->set_borderless(true);
        _window->set_position({0, 0});
        _window->set_size({SHOTS_WIDTH, SHOTS_HEIGHT});
    }
    // A window system may apply a new size some time after the request, so the sizes are read two
    // frames later.
    co_await tree.next_frame();
    co_await tree.next_frame();
    // Without a view or a window, the sizes it would supply are logged as 0.
    const glm::ivec2 view = _view ? _view->view_size() : glm::ivec2(0);
    _log.shots_sizes(_window ? _window->size() : glm::ivec2(0), view,
                     _window ? _window->screen_size() : glm::ivec2(0));
    co_await tree.wait(0.6);

    _game.go_to_menu();
    co_await tree.wait(1.0);
    co_await _shot("01_menu");
    _game.main_menu->_show_shop();
    co_await tree.wait(0.8);
    co_await _shot("02_shop");
    // Hides what the shop opened, so that it does not lie over the gameplay shots that follow.
    if (Control* overlay = _game.main_menu->overlay()) overlay->hide();

    _game.start_endless();
    co_await tree.wait(4.5);
    co_await _shot("03_gameplay");
    // Given through the handler, so the next shot does not depend on what the ball happens to
    // collect.
    _game._on_powerup_picked(PowerUp::SHIELD);
    _game._on_powerup_picked(PowerUp::MAGNET);
    co_await tree.wait(2.5);
    co_await _shot("04_shield");
    _game._on_powerup_picked(PowerUp::BOOST);
    co_await tree.wait(0.7);
    co_await _shot("05_boost");
    _player.fantom_time_left = 4.0;
    co_await tree.wait(1.2);
    co_await _shot("06_fantom");
    co_await tree.wait(5.0);
    co_await _shot("07_speed");

    _game.pause_game();
    co_await tree.wait(0.6);
    co_await _shot("08_pause");
    _game.resume_game();
    // Until now no obstacle and no fall could end the run.
    _game._shots_allow_death = true;
    // The death is called directly instead of waiting for a crash, so the game-over shot comes at
    // a fixed point in the sequence.
    _game._on_player_died();
    co_await tree.wait(1.4);
    co_await _shot("09_gameover");

    _log.shots_done();
    audio_manager().stop_music();
    co_await tree.wait(0.3);
    tree.quit(0);
}

Task<> ScriptedModes::_shot(const char* shot_name) {
    // Waits until a frame has been drawn, so the capture shows the scene as it now stands and not
    // an earlier one.
    co_await _tree().frame_drawn();
    const std::optional<Image> image = _view ? _view->capture() : std::nullopt;
    // Without an image, no saved line is logged, and the sequence continues with its next scene.
    if (!image) co_return;
    // A capture that cannot be written is not reported.
    image->save_png((_output_folder / "shots" / (std::string(shot_name) + ".png")).string());
    _log.shots_saved(shot_name, image->width, image->height);
}
