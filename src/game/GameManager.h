#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Signal.h"
#include "engine/input/Input.h"

class CameraController;
class InputController;
class PauseMenu;
class Player;
class Renderer;
class TrackGenerator;

// The controller of the main scene: the run state machine, the per-tick run loop
// (score, difficulty, speed cap, fall check), the end of a run, the answers to the
// game's events and the scripted modes. Its four children are found by name.
class GameManager : public Node {
public:
    enum class State { MENU, PLAYING, PAUSED, GAMEOVER };

    static constexpr double FALL_BELOW_TRACK = -8.0;
    static constexpr glm::vec3 SPAWN_POINT{0.0f, 0.6f, 0.0f};
    static constexpr double GAMEOVER_DELAY = 0.6;
    static constexpr double BASE_SPEED = 12.0;
    static constexpr double MAX_ENDLESS_SPEED = 18.0;
    static constexpr double ENDLESS_RAMP_SCORE = 600.0;
    // The soak mode reports every 10 s and ends after 200 s.
    static constexpr int SOAK_REPORT_TICKS = 600;
    static constexpr int SOAK_TICKS = 12000;

    // `user_args` are the command line's user arguments; `headless` tells that there
    // is no display (no screenshots).
    GameManager(std::vector<std::string> user_args = {}, bool headless = true);
    ~GameManager() override;

    static const char* state_name(State state);

    State state = State::MENU;

    // The four children, found by name when the scene starts.
    Player* player = nullptr;
    CameraController* camera = nullptr;
    InputController* input_controller = nullptr;
    TrackGenerator* track_generator = nullptr;
    // Owned through the UI layer.
    PauseMenu* pause_menu = nullptr;

    // The view the scripted modes capture; none when headless.
    void set_renderer(Renderer* renderer) { _renderer = renderer; }
    // Where screenshots are written.
    void set_resource_root(std::string root) { _resource_root = std::move(root); }

    void start_endless();
    void go_to_menu();
    void pause_game();
    void resume_game();

    // The run's score, the whole score last shown (-1 forces a refresh) and its coins.
    double _score = 0.0;
    int _score_shown = -1;
    int _run_coins = 0;

    int autotest_tick() const { return _autotest_tick; }
    // Raised where the result panel would be shown, with final score, best, record
    // and coins.
    Signal<int, int, bool, int> result_shown;

    // --- Private operations, open to the scripted modes and the tests.
    void _reset_world();
    void _ensure_unpaused();
    void _on_player_died();
    void _on_coin_picked();
    void _on_powerup_picked(int type);
    void _on_obstacle_smashed();
    void _on_shield_broken();

protected:
    void _ready() override;
    void _physics_process(double delta) override;
    void _unhandled_input(InputEvent& event) override;
    void _exit_tree() override;

private:
    void _find_children();
    void _wire_children();
    void _subscribe();
    void _read_user_args();
    void _run_loop(double delta);
    void _autotest_step();
    void _soak_step();
    void _print_soak_report() const;
    void _autotest_print_tick() const;
    void _capture_view(const std::string& file_name);
    void _show_result(int final_score, bool is_record);

    // --- Look of the world and the screens.
    void _tune_performance();
    void _build_environment();
    void _build_ui();
    void _flash_screen();

    // --- Calls into parts that report through the camera, the input controller and
    // the HUD.
    void _camera_add_shake(double amount);
    void _camera_snap_to_target();
    void _input_set_active(bool active);

    std::vector<std::string> _user_args;
    bool _headless;
    Renderer* _renderer = nullptr;
    std::string _resource_root = ".";

    bool _autotest = false;
    bool _soak = false;
    bool _shots = false;
    bool _shots_allow_death = false;
    int _autotest_tick = 0;
    int _autotest_over_ticks = 0;
    SceneTree::TimerId _result_timer = 0;
    SceneTree::TimerId _pause_shot_timer = 0;
    SceneTree::TimerId _resume_timer = 0;

    std::vector<Signal<>::Connection> _connections;
    Signal<int>::Connection _powerup_connection;
    Signal<Input::FocusLoss>::Connection _focus_connection;
};
