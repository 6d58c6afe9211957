#pragma once

#include <filesystem>
#include <string>

#include "engine/core/SceneTree.h"
#include "engine/core/Task.h"
#include "game/GameManager.h"
#include "game/RunModes.h"
#include "game/ScriptLog.h"

class Player;
class Renderer;
class Window;

// The unattended runs chosen on the command line: the soak, a long run kept alive
// that reports what is alive; the autotest, a short scripted run through skins,
// items, steering, pause and death; and the shots, a portrait window that captures
// the menu, the shop, a run with its effects, the pause panel and the result panel.
// They drive the game only through the public operations of GameManager, its screens
// and the ball: the soak and the autotest from the first step of its tick, in every
// state but a pause, the shots on timers that run through a pause. What they print
// goes through one ScriptLog.
class ScriptedModes {
public:
    // The soak reports every 10 s and ends after 200 s.
    static constexpr int SOAK_REPORT_TICKS = 600;
    static constexpr int SOAK_TICKS = 12000;
    // The shots' window, portrait as a phone's screen.
    static constexpr int SHOTS_WIDTH = 1080;
    static constexpr int SHOTS_HEIGHT = 1920;

    ScriptedModes(GameManager& game, const GameManager::Options& options);
    ~ScriptedModes();
    ScriptedModes(const ScriptedModes&) = delete;
    ScriptedModes& operator=(const ScriptedModes&) = delete;

    // The soak step when soaking, otherwise the autotest step.
    void step();
    // Starts the shots sequence, once the world is built.
    void start_shots();

    int autotest_tick() const { return _autotest_tick; }

private:
    void _soak_step();
    void _autotest_step();
    void _autotest_pause();
    Task<> _run_shots();
    // Waits for the frame to be drawn, then captures it into shots/NAME.png.
    Task<> _shot(const char* shot_name);
    // Captures the view into the output folder; returns the file's path.
    std::filesystem::path _capture_view(const std::string& file_name);
    SceneTree& _tree() const;

    GameManager& _game;
    Player& _player;
    const RunModes _modes;
    const bool _headless;
    Renderer* const _view;
    Window* const _window;
    const std::filesystem::path _output_folder;
    const ScriptLog _log;

    int _autotest_tick = 0;
    int _autotest_over_ticks = 0;
    SceneTree::TimerId _pause_shot_timer = 0;
    SceneTree::TimerId _resume_timer = 0;
    Task<> _shots;
};
