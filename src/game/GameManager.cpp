#include "game/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/InputEvent.h"
#include "engine/platform/RuntimeMonitors.h"
#include "engine/render/Environment.h"
#include "engine/render/Light3D.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldEnvironment.h"
#include "game/BoosterPad.h"
#include "game/CameraController.h"
#include "game/Coin.h"
#include "game/InputController.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "game/TrackGenerator.h"
#include "game/ui/PauseMenu.h"
#include "services/API.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SignalBus.h"

GameManager::GameManager(std::vector<std::string> user_args, bool headless)
    : Node("GameManager"), _user_args(std::move(user_args)), _headless(headless) {}

GameManager::~GameManager() = default;

void GameManager::_exit_tree() {
    // Timers outlive nodes: none may call back into a manager that has left.
    for (const SceneTree::TimerId id : {_result_timer, _pause_shot_timer, _resume_timer}) {
        if (id) tree()->cancel_timer(id);
    }
    _result_timer = _pause_shot_timer = _resume_timer = 0;
    // The track objects' class-wide tables live as long as the main scene.
    Obstacle::clear_class_caches();
    Coin::clear_class_caches();
    PowerUp::clear_class_caches();
    BoosterPad::clear_class_caches();
}

const char* GameManager::state_name(State state) {
    switch (state) {
        case State::MENU:
            return "MENU";
        case State::PLAYING:
            return "PLAYING";
        case State::PAUSED:
            return "PAUSED";
        case State::GAMEOVER:
            return "GAMEOVER";
    }
    return "MENU";
}

// --- Start of the main scene.

void GameManager::_ready() {
    _find_children();
    _tune_performance();
    _build_environment();
    _build_ui();
    _wire_children();
    _subscribe();
    _read_user_args();
    if (!track_generator || !player) return;
    if (_autotest || _soak) {
        track_generator->build_world();
        start_endless();
    } else if (_shots) {
        track_generator->build_world();
    } else {
        // Until the start-up sequence and the menu exist, a normal start plays.
        track_generator->build_world();
        start_endless();
    }
}

void GameManager::_find_children() {
    player = dynamic_cast<Player*>(find_child("Player"));
    camera = dynamic_cast<CameraController*>(find_child("CameraController"));
    input_controller = dynamic_cast<InputController*>(find_child("InputController"));
    track_generator = dynamic_cast<TrackGenerator*>(find_child("TrackGenerator"));
}

void GameManager::_wire_children() {
    if (track_generator) track_generator->target = player;
    if (player) player->track = track_generator;
    if (camera) camera->track = track_generator;
    if (input_controller) {
        input_controller->player = player;
        input_controller->camera = camera;
    }
}

void GameManager::_subscribe() {
    SignalBus& bus = signal_bus();
    _connections.push_back(bus.player_died.connect([this] { _on_player_died(); }));
    _connections.push_back(bus.coin_picked.connect([this] { _on_coin_picked(); }));
    _powerup_connection =
        bus.powerup_picked.connect([this](int type) { _on_powerup_picked(type); });
    _connections.push_back(bus.obstacle_smashed.connect([this] { _on_obstacle_smashed(); }));
    _connections.push_back(bus.shield_broken.connect([this] { _on_shield_broken(); }));
    _focus_connection =
        tree()->input().focus_lost.connect([this](Input::FocusLoss) { pause_game(); });
}

void GameManager::_read_user_args() {
    const auto has = [this](const char* flag) {
        return std::find(_user_args.begin(), _user_args.end(), flag) != _user_args.end();
    };
    _autotest = has("--autotest");
    _soak = has("--soak");
    _shots = has("--shots");
}

// --- Run operations.

void GameManager::start_endless() {
    _ensure_unpaused();
    player->max_forward_speed = BASE_SPEED;
    track_generator->difficulty = 0.0;
    // HUD: setup_run(high_score) joins here.
    _reset_world();
    state = State::PLAYING;
    // Screens: hide the menu and the result panel, show the HUD.
    player->refresh_skin();
    player->set_frozen(false);
    _input_set_active(true);
    signal_bus().run_started.emit();
}

void GameManager::go_to_menu() {
    _ensure_unpaused();
    state = State::MENU;
    track_generator->difficulty = 0.0;
    _input_set_active(false);
    _reset_world();
    // Screens: show the menu, hide the HUD and the result panel.
}

void GameManager::_reset_world() {
    // The order is fixed: the track's reset places the planet from the ball, and the
    // camera snaps to the heading the track has just set.
    _score = 0.0;
    _score_shown = -1;
    _run_coins = 0;
    player->reset_state(SPAWN_POINT);
    track_generator->reset();
    _camera_snap_to_target();
    // HUD: set_score(0), set_coins(0), set_effects({}); the blind overlay's strength = 0.
}

void GameManager::pause_game() {
    if (state != State::PLAYING) return;
    state = State::PAUSED;
    tree()->set_paused(true);
    if (pause_menu) pause_menu->show();
}

void GameManager::resume_game() {
    if (state != State::PAUSED) return;
    tree()->set_paused(false);
    if (pause_menu) pause_menu->hide();
    state = State::PLAYING;
}

void GameManager::_ensure_unpaused() {
    tree()->set_paused(false);
    if (pause_menu) pause_menu->hide();
}

// --- The run loop.

void GameManager::_physics_process(double delta) {
    if (_soak) {
        _soak_step();
    } else if (_autotest) {
        _autotest_step();
    }
    _run_loop(delta);
}

void GameManager::_run_loop(double delta) {
    if (state != State::PLAYING || !player || !track_generator) return;
    _score += glm::length(player->linear_velocity()) * delta;
    const int whole = static_cast<int>(std::floor(_score));
    if (whole != _score_shown) {
        _score_shown = whole;
        // HUD: set_score(whole).
        signal_bus().score_changed.emit(_score);
    }
    const double d = std::clamp(_score / ENDLESS_RAMP_SCORE, 0.0, 1.0);
    track_generator->difficulty = d;
    player->max_forward_speed = BASE_SPEED + (MAX_ENDLESS_SPEED - BASE_SPEED) * d;
    // The effect bars and the blind overlay refresh here.
    const TrackFrame& frame = track_generator->current_frame;
    const double height = glm::dot(player->global_position() - frame.origin, frame.basis[1]);
    if (height < FALL_BELOW_TRACK) _on_player_died();
}

// --- The soak mode: a long unattended run that reports what is alive.

void GameManager::_soak_step() {
    ++_autotest_tick;
    player->target_offset = 0.0;
    // An endless fantom: the ball smashes whatever it meets.
    player->fantom_time_left = std::max(player->fantom_time_left, 1.0);
    if (state == State::GAMEOVER) start_endless();
    if (_autotest_tick % SOAK_REPORT_TICKS == 0) _print_soak_report();
    if (_autotest_tick >= SOAK_TICKS) {
        std::printf("[soak] end\n");
        std::fflush(stdout);
        tree()->quit(0);
    }
}

void GameManager::_print_soak_report() const {
    constexpr double MIB = 1024.0 * 1024.0;
    const RuntimeCounts counts = RuntimeMonitors::sample(*tree());
    std::printf("[soak] tick=%d objs=%zu nodes=%zu orphans=%zu res=%zu mem_mb=%.1f score=%d\n",
                _autotest_tick, counts.objects, counts.nodes, counts.orphans, counts.resources,
                static_cast<double>(counts.heap_bytes) / MIB, static_cast<int>(std::floor(_score)));
    std::fflush(stdout);
}

// --- The end of a run.

void GameManager::_on_player_died() {
    if (_shots && !_shots_allow_death) return;
    if (state != State::PLAYING) return;
    state = State::GAMEOVER;
    player->set_frozen(true);
    _input_set_active(false);
    signal_bus().run_ended.emit();
    audio_manager().play_sfx("hit");
    _camera_add_shake(1.0);
    _flash_screen();
    player->play_death_fx();
    Global& progress = global();
    progress.bank_coins(_run_coins);
    const int final_score = static_cast<int>(std::floor(_score));
    const bool is_record = final_score > progress.high_score;
    if (is_record) progress.high_score = final_score;
    progress.save_game();
    // The scripted modes never reach the backend.
    if (is_record && !_autotest && !_soak) {
        api().start(api().save_player_data(final_score, 1, API::Record::object()));
    }
    // HUD: hide.
    if (_autotest) {
        std::printf("[autotest] DIED score=%d coins=%d record=%s\n", final_score, _run_coins,
                    is_record ? "true" : "false");
    }
    if (_result_timer) tree()->cancel_timer(_result_timer);
    _result_timer = tree()->create_timer(GAMEOVER_DELAY, true, [this, final_score, is_record] {
        _result_timer = 0;
        if (state == State::GAMEOVER) _show_result(final_score, is_record);
    });
}

void GameManager::_show_result(int final_score, bool is_record) {
    // The result panel's show_result joins here.
    result_shown.emit(final_score, global().high_score, is_record, _run_coins);
}

// --- Event handlers.

void GameManager::_on_coin_picked() {
    if (state != State::PLAYING) return;
    _run_coins += 1;
    // HUD: set_coins(_run_coins).
    audio_manager().play_sfx("coin");
    signal_bus().coin_collected.emit(_run_coins);
}

void GameManager::_on_powerup_picked(int type) {
    if (state != State::PLAYING) return;
    player->apply_powerup(type);
    static constexpr const char* TRAP_SOUNDS[] = {"blind", "invert", "quake"};
    // Only the three traps: an unknown type plays the plain sound.
    const bool negative = type >= PowerUp::BLIND && type <= PowerUp::QUAKE;
    if (negative) {
        audio_manager().play_sfx(TRAP_SOUNDS[type - PowerUp::BLIND]);
        _camera_add_shake(0.6);
    } else {
        audio_manager().play_sfx("powerup");
    }
    if (_autotest) std::printf("[autotest] POWERUP type=%d\n", type);
}

void GameManager::_on_obstacle_smashed() {
    audio_manager().play_sfx("break");
    _camera_add_shake(0.45);
    if (_autotest) std::printf("[autotest] SMASH\n");
}

void GameManager::_on_shield_broken() {
    _camera_add_shake(0.7);
    if (_autotest) std::printf("[autotest] SHIELD_BREAK\n");
}

// --- Key actions.

void GameManager::_unhandled_input(InputEvent& event) {
    const Input& input = tree()->input();
    if (input.event_is_action_pressed(event, "restart")) {
        if (state == State::PLAYING || state == State::GAMEOVER) {
            start_endless();
            event.handled = true;
        }
        return;
    }
    if (input.event_is_action_pressed(event, "ui_cancel") && state == State::PLAYING) {
        pause_game();
        event.handled = true;
    }
}

// --- The autotest.

void GameManager::_autotest_step() {
    _autotest_tick += 1;
    if (_autotest_tick == 5 || _autotest_tick == 310) {
        global().active_skin = _autotest_tick == 5 ? "lava" : "neon";
        player->refresh_skin();
    }
    if (_autotest_tick == 90) {
        _on_powerup_picked(PowerUp::SHIELD);
        _on_powerup_picked(PowerUp::MAGNET);
        _on_powerup_picked(PowerUp::BOOST);
    }
    if (_autotest_tick == 120) {
        player->target_offset = -2.0;
    } else if (_autotest_tick == 200) {
        player->target_offset = 2.0;
    } else if (_autotest_tick == 320 && state == State::PLAYING) {
        std::printf("[autotest] STEER_OFF_EDGE\n");
        player->target_offset = Global::MAX_STEER_OFFSET;
    } else if (_autotest_tick == 260 && state == State::PLAYING) {
        std::printf("[autotest] PAUSE\n");
        pause_game();
        if (!_headless) {
            _pause_shot_timer = tree()->create_timer(0.2, true, [this] {
                _pause_shot_timer = 0;
                _capture_view("autotest_shot_pause.png");
                std::printf("[autotest] SCREENSHOT pause\n");
            });
        }
        _resume_timer = tree()->create_timer(0.35, true, [this] {
            _resume_timer = 0;
            std::printf("[autotest] RESUME\n");
            resume_game();
        });
    }
    if (_autotest_tick % 60 == 0) _autotest_print_tick();
    if (!_headless && (_autotest_tick == 100 || _autotest_tick == 250)) {
        const std::string name = "autotest_shot_" + std::to_string(_autotest_tick) + ".png";
        _capture_view(name);
        std::printf("[autotest] SCREENSHOT %s\n", (_resource_root + "/" + name).c_str());
    }
    if (state == State::GAMEOVER) {
        _autotest_over_ticks += 1;
        if (_autotest_over_ticks == 60) audio_manager().stop_music();
        if (_autotest_over_ticks == 90) {
            std::printf("[autotest] end\n");
            std::fflush(stdout);
            tree()->quit(0);
        }
    }
}

void GameManager::_autotest_print_tick() const {
    const glm::vec3 pos = player->global_position();
    std::printf("[autotest] tick=%d state=%s pos=(%.2f, %.2f, %.2f) score=%d coins=%d\n",
                _autotest_tick, state_name(state), pos.x, pos.y, pos.z,
                static_cast<int>(std::floor(_score)), _run_coins);
}

void GameManager::_capture_view(const std::string& file_name) {
    if (!_renderer) return;
    // A capture that cannot be written is not reported.
    if (const auto image = _renderer->capture()) image->save_png(_resource_root + "/" + file_name);
}

// --- Look of the world and the screens.

void GameManager::_tune_performance() {}

void GameManager::_build_environment() {
    auto& light = create_child<DirectionalLight3D>("Sun");
    light.set_basis(basis::looking_at({-0.4f, -1.0f, -0.6f}));
    light.energy = 1.2f;
    auto& world = create_child<WorldEnvironment>("Environment");
    world.environment = std::make_shared<Environment>();
    world.environment->background_color = {0.02f, 0.01f, 0.06f};
    world.environment->ambient_light_color = {0.35f, 0.35f, 0.5f};
    world.environment->ambient_light_energy = 0.6f;
}

void GameManager::_build_ui() {
    auto& layer = create_child<Node>("UI");
    layer.set_process_mode(ProcessMode::ALWAYS);
    pause_menu = &layer.create_child<PauseMenu>();
    _connections.push_back(pause_menu->resume_pressed.connect([this] { resume_game(); }));
    _connections.push_back(pause_menu->restart_pressed.connect([this] { start_endless(); }));
    _connections.push_back(pause_menu->menu_pressed.connect([this] { go_to_menu(); }));
}

void GameManager::_flash_screen() {}

// --- Calls into the camera and the input controller.

void GameManager::_camera_add_shake(double amount) {
    if (camera) camera->add_shake(static_cast<float>(amount));
}

void GameManager::_camera_snap_to_target() {
    if (camera) camera->snap_to_target();
}

void GameManager::_input_set_active(bool active) {
    if (input_controller) input_controller->set_active(active);
}
