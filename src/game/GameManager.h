#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Signal.h"
#include "engine/core/TweenManager.h"
#include "engine/input/Input.h"
#include "game/DailySeed.h"
#include "game/FlashLimiter.h"
#include "game/PowerUp.h"
#include "game/RenderProfile.h"
#include "game/Replay.h"
#include "game/ReplayPlayer.h"
#include "game/RunModes.h"
#include "game/ui/HUD.h"

class CameraController;
class CanvasLayer;
class CanvasMaterial;
class ColorRect;
class GameOverScreen;
class InputController;
class MainMenu;
class PauseMenu;
class Player;
class Renderer;
class RunReplays;
class ScriptedModes;
class StartupSequence;
class TrackGenerator;
class Window;

// The controller of the main scene: the run state machine, the per-tick run loop
// (score, difficulty, speed cap, fall check), the end of a run and the answers to the
// game's events. It makes its four children and the screens and wires them together;
// the game then opens behind the loading screen and ends in the menu, and the
// scripted modes chosen on the command line run first in its tick.
class GameManager : public Node {
public:
    enum class State { MENU, PLAYING, PAUSED, GAMEOVER };

    static constexpr double FALL_BELOW_TRACK = -8.0;
    static constexpr glm::vec3 SPAWN_POINT{0.0f, 0.6f, 0.0f};
    static constexpr double GAMEOVER_DELAY = 0.6;
    static constexpr double BASE_SPEED = 12.0;
    static constexpr double MAX_ENDLESS_SPEED = 18.0;
    static constexpr double ENDLESS_RAMP_SCORE = 600.0;

    // What a game controller feels: its weak and strong motors in [0, 1], and how long.
    struct Rumble {
        float weak;
        float strong;
        double seconds;
    };
    static constexpr Rumble DEATH_RUMBLE{0.6f, 1.0f, 0.45};
    static constexpr Rumble SHIELD_BREAK_RUMBLE{0.8f, 0.3f, 0.25};
    static constexpr Rumble BOOSTER_RUMBLE{0.5f, 0.15f, 0.3};

    struct Options {
        RunModes modes = {};
        // No display: the scripted modes take no screenshots.
        bool headless = true;
        // The view that the scripted modes capture and the profile tunes; none: only
        // the scene's own settings change.
        Renderer* view = nullptr;
        // The platform's profile (a phone when it is a mobile one) unless one is named.
        std::optional<RenderProfile> profile = {};
        // Where their screenshots go; empty: the resource root.
        std::filesystem::path output_folder = {};
        // The window the shots mode shapes; null without a display.
        Window* window = nullptr;
        // Without a scripted mode the game opens behind the loading screen and ends in
        // the menu; a scene made for a test or a benchmark may start straight into a
        // run instead.
        bool run_at_once = true;
        // The start-up says on stdout when its first frame is drawn and when the menu
        // opens, for the start-up benchmark.
        bool report_startup = false;
        // Runs start on the day's daily track.
        bool daily = false;
        // A recorded run played back instead of the player's own, at once; must
        // outlive the manager.
        const Replay* playback = nullptr;
        // The day of the daily track.
        DailySeed::UnixClock unix_clock = DailySeed::system_unix_time;
    };

    GameManager();
    explicit GameManager(const Options& options);
    ~GameManager() override;

    static const char* state_name(State state);

    RenderProfile profile() const { return _profile; }

    State state = State::MENU;

    // The four children, made with the manager.
    Player& player;
    CameraController& camera;
    InputController& input_controller;
    TrackGenerator& track_generator;
    // What every flash and blink of the game asks first.
    FlashLimiter flashes;
    // The screens, owned through the UI layer.
    HUD* hud = nullptr;
    MainMenu* main_menu = nullptr;
    PauseMenu* pause_menu = nullptr;
    GameOverScreen* game_over_screen = nullptr;

    void start_endless();
    // A run on the day's daily track.
    void start_daily();
    // A new run of the kind of the last one: endless, daily or the playback again of
    // a replay handed in. A watched run gives way to one of the player's own.
    void restart_run();
    // Plays the run that just ended back from the chase camera; its end shows its
    // result again. Nothing happens when no replay of it is at hand.
    void watch_last_run();
    void go_to_menu();
    // Where the start-up sequence ends: the menu, or the daily run asked for.
    void _after_startup();
    void pause_game();
    void resume_game();
    // Gives the track's objects and floor the look of the high-contrast setting, or
    // takes it back, at once.
    void apply_high_contrast();
    // The floor grid's light, as a share of its colours, without and with the
    // high-contrast setting: dim enough that obstacles stand out from it.
    static constexpr float GRID = 1.0f;
    static constexpr float HIGH_CONTRAST_GRID = 0.4f;

    // The run's score, the whole score last shown (-1 forces a refresh) and its coins.
    double _score = 0.0;
    int _score_shown = -1;
    int _run_coins = 0;
    // What the run is: endless or the daily track (its day as YYYYMMDD).
    Replay::Mode run_mode() const { return _run_mode; }
    std::uint32_t daily_date() const { return _daily_date; }
    // Recording, playback and the ghost of the runs.
    const RunReplays& replays() const { return *_replays; }

    // An item taken during a run, by the ball or by a script.
    Signal<PowerUp::Type> powerup_applied;
    // The end of a run once its coins are banked and it is saved: final score, the
    // run's coins and whether it is a new record.
    Signal<int, int, bool> result_recorded;
    // The result panel's delay ended with the run still over: final score, best,
    // record and coins.
    Signal<int, int, bool, int> result_shown;
    // A playback reached its end or a mismatch.
    Signal<const ReplayPlayer::Verdict&> playback_ended;

    // Watching a replay, the speed key switches between these.
    static constexpr double PLAYBACK_FAST = 2.0;

    // The start-up sequence of normal play; null in every other start.
    StartupSequence* startup() const { return _startup.get(); }

    // --- Private operations, open to the scripted modes and the tests.
    void _reset_world();
    void _ensure_unpaused();
    void _on_player_died();
    void _on_coin_picked();
    void _on_powerup_picked(PowerUp::Type type);
    void _on_obstacle_smashed();
    void _on_shield_broken();
    // In the shots mode no death ends the run until the sequence allows it.
    bool _shots_allow_death = false;
    // The effect bars and the blind overlay's strength from the ball's effects.
    void _update_powerup_hud();
    void _flash_screen();

    // The UI layer, the hit flash and the blind overlay's material.
    CanvasLayer* _ui_layer = nullptr;
    ColorRect* _flash = nullptr;
    std::shared_ptr<CanvasMaterial> _blind_mat;

protected:
    void _ready() override;
    void _physics_process(double delta) override;
    void _unhandled_input(InputEvent& event) override;
    void _exit_tree() override;

private:
    void _wire_children();
    void _subscribe();
    void _run_loop(double delta);
    void _start_run(Replay::Mode mode);
    // Banks the coins, keeps the records and saves; whether it is a new record.
    bool _keep_result(int final_score);
    void _keep_daily_best(int final_score);
    void _recall_shields();
    void _show_result(int final_score, bool is_record);
    // A watched run that strays from its recording ends there.
    void _end_watch();
    void _rumble(const Rumble& rumble);
    // The renderer's settings for the profile, then what lights the world.
    void _tune_performance();
    void _build_environment();
    // The error names the layout and the widget when a screen cannot be built.
    std::optional<std::string> _build_ui();

    // What opens once the world is built.
    void _open();
    // The run a start without the menu begins with: the daily one when asked for.
    void _start_first_run();

    const RunModes _modes;
    const RenderProfile _profile;
    Renderer* const _view;
    const bool _run_at_once;
    const bool _report_startup;
    const bool _daily;
    const DailySeed _daily_seed;
    std::unique_ptr<ScriptedModes> _scripted_modes;
    std::unique_ptr<StartupSequence> _startup;
    std::unique_ptr<RunReplays> _replays;
    Replay::Mode _run_mode = Replay::Mode::ENDLESS;
    std::uint32_t _daily_date = 0;
    bool _playback_announced = false;
    SceneTree::TimerId _result_timer = 0;
    // What the last run of the player's own ended with, shown again after watching it.
    struct Result {
        int score = 0;
        bool is_record = false;
        int coins = 0;
    } _last_result;
    // Refilled on every tick of a run: no allocation.
    HUD::Effects _effects;
    TweenHandle _flash_tween;

    std::vector<Signal<>::Connection> _connections;
    Signal<PowerUp::Type>::Connection _powerup_connection;
    Signal<Input::FocusLoss>::Connection _focus_connection;
    Signal<int, bool>::Connection _controller_connection;
    Signal<>::Connection _booster_connection;
};
