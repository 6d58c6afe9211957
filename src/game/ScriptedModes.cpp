#include "game/ScriptedModes.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetRoot.h"
#include "engine/platform/RuntimeMonitors.h"
#include "engine/render/Renderer.h"
#include "game/Player.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/Services.h"

namespace {
int whole(double score) {
    return static_cast<int>(std::floor(score));
}
}  // namespace

ScriptedModes::ScriptedModes(GameManager& game, const GameManager::Options& options)
    : _game(game),
      _player(game.player),
      _modes(options.modes),
      _headless(options.headless),
      _view(options.view),
      _output_folder(options.output_folder.empty() ? AssetRoot::path() : options.output_folder),
      _log(game, options.modes.has(RunMode::AUTOTEST)) {}

ScriptedModes::~ScriptedModes() {
    // Timers outlive the modes: none may call back into them.
    for (const SceneTree::TimerId id : {_pause_shot_timer, _resume_timer}) {
        if (id) _tree().cancel_timer(id);
    }
}

SceneTree& ScriptedModes::_tree() const {
    return *_game.tree();
}

void ScriptedModes::step() {
    if (_modes.has(RunMode::SOAK)) {
        _soak_step();
    } else if (_modes.has(RunMode::AUTOTEST)) {
        _autotest_step();
    }
}

// --- The soak: a long unattended run that reports what is alive.

void ScriptedModes::_soak_step() {
    ++_autotest_tick;
    _player.target_offset = 0.0;
    // An endless fantom: the ball smashes whatever it meets.
    _player.fantom_time_left = std::max(_player.fantom_time_left, 1.0);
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
    if (_autotest_tick == 5) global().active_skin = "lava";
    if (_autotest_tick == 310) global().active_skin = "neon";
    if (_autotest_tick == 90) {
        _game._on_powerup_picked(PowerUp::SHIELD);
        _game._on_powerup_picked(PowerUp::MAGNET);
        _game._on_powerup_picked(PowerUp::BOOST);
    }
    const bool playing = _game.state == GameManager::State::PLAYING;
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
    if (_autotest_tick % 60 == 0) {
        _log.autotest_tick(_autotest_tick, _game.state, _player.global_position(),
                           whole(_game._score), _game._run_coins);
    }
    if (!_headless && (_autotest_tick == 100 || _autotest_tick == 250)) {
        const std::string name = "autotest_shot_" + std::to_string(_autotest_tick) + ".png";
        _log.autotest_screenshot(_capture_view(name).string());
    }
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
        _pause_shot_timer = _tree().create_timer(0.2, true, [this] {
            _pause_shot_timer = 0;
            _capture_view("autotest_shot_pause.png");
            _log.autotest("SCREENSHOT pause");
        });
    }
    _resume_timer = _tree().create_timer(0.35, true, [this] {
        _resume_timer = 0;
        _log.autotest("RESUME");
        _game.resume_game();
    });
}

std::filesystem::path ScriptedModes::_capture_view(const std::string& file_name) {
    const std::filesystem::path path = _output_folder / file_name;
    if (!_view) return path;
    // A capture that cannot be written is not reported.
    if (const auto image = _view->capture()) image->save_png(path.string());
    return path;
}
