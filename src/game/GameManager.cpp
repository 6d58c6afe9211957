/*
 * Runs the main scene: it builds the look and the screens, moves between menu, play, pause and
 * game over, and keeps the score, coins and difficulty of a run. _ready builds and connects
 * everything before _open picks the way in. Starts of a run meet in _start_run, _run_loop advances
 * it each tick, and _on_player_died closes it and shows the result after a delay. The state field
 * decides which signals and keys take effect. The replay keeper is told of each stage in a fixed
 * order, and its answer decides whether the player or a recording steers.
 */
#include "game/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/InputEvent.h"
#include "engine/render/Material.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/CanvasMaterial.h"
#include "engine/ui/ColorRect.h"
#include "game/BallVisuals.h"
#include "game/BoosterPad.h"
#include "game/CameraController.h"
#include "game/Coin.h"
#include "game/FloorShade.h"
#include "game/InputController.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "game/RunReplays.h"
#include "game/ScriptedModes.h"
#include "game/ShieldProjectile.h"
#include "game/StartupSequence.h"
#include "game/TrackGenerator.h"
#include "game/TrackPrograms.h"
#include "game/WorldLook.h"
#include "game/ui/BlindOverlay.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/HUD.h"
#include "game/ui/MainMenu.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/UITheme.h"
#include "services/API.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SignalBus.h"

GameManager::GameManager() : GameManager(Options{}) {}

// The flash limiter keeps a reference to the global setting and asks the tree's clock at each use,
// reading 0 while the manager is outside a tree. _scripted_modes stays null unless a mode was
// asked for, so it is tested before each tick's step.
GameManager::GameManager(const Options& options)
    : Node("GameManager"),
      player(create_child<Player>()),
      camera(create_child<CameraController>()),
      input_controller(create_child<InputController>()),
      track_generator(create_child<TrackGenerator>()),
      flashes(global().reduced_motion, [this] { return tree() ? tree()->clock().now() : 0.0; }),
      _modes(options.modes),
      _profile(options.profile.value_or(WorldLook::platform_profile())),
      _view(options.view),
      _run_at_once(options.run_at_once),
      _report_startup(options.report_startup),
      _daily(options.daily),
      _daily_seed(options.unix_clock) {
    camera.set_target(player);
    if (_modes.any()) _scripted_modes = std::make_unique<ScriptedModes>(*this, options);
    // The scripted modes are tests of the game, not runs of the player's: none is kept.
    _replays = std::make_unique<RunReplays>(
        *this, player, track_generator,
        RunReplays::Options{.playback = options.playback,
                            .record = !options.playback && !_modes.any()});
}

GameManager::~GameManager() = default;

void GameManager::_exit_tree() {
    // Timers outlive nodes: none may call back into a manager that has left.
    if (_result_timer) tree()->cancel_timer(_result_timer);
    // Zero means that no result timer is pending.
    _result_timer = 0;
    _startup.reset();
    _scripted_modes.reset();
    // The track objects' class-wide tables live as long as the main scene.
    Obstacle::clear_class_caches();
    BallVisuals::clear_class_caches();
    Coin::clear_class_caches();
    PowerUp::clear_class_caches();
    BoosterPad::clear_class_caches();
    FloorShade::clear_class_caches();
    UITheme::clear_caches();
}

// With no default case, a compiler can warn here when a state is added; the return after the
// switch answers for a value outside the enum.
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
    _tune_performance();
    _build_environment();
    if (const auto error = _build_ui()) {
        // A screen without its layout cannot be shown: the start-up ends here.
        std::fprintf(stderr, "zarvel: %s\n", error->c_str());
        tree()->quit(1);
        return;
    }
    _wire_children();
    _subscribe();
    // Before the world is built, so its objects are built with the setting's look.
    apply_high_contrast();
    // Last, because it may start a run at once, and _start_run needs the screens, the wiring and
    // the signal handlers.
    _open();
}

// The scripted modes are tested first, so they win over a playback, an immediate run and the
// start-up sequence. The direct ways in build the world before they start anything, as a run
// resets a track that must already exist.
void GameManager::_open() {
    if (_modes.has(RunMode::AUTOTEST) || _modes.has(RunMode::SOAK)) {
        track_generator.build_world();
        _start_first_run();
        return;
    }
    if (_modes.has(RunMode::SHOTS)) {
        track_generator.build_world();
        _scripted_modes->start_shots();
        return;
    }
    // A playback shows the recorded run at once, with nothing of the way into the game.
    if (_run_at_once || _replays->playing_back()) {
        track_generator.build_world();
        _start_first_run();
        return;
    }
    // It builds the world itself and ends in _after_startup.
    _startup = std::make_unique<StartupSequence>(*this, _report_startup);
}

void GameManager::_start_first_run() {
    if (_daily) {
        start_daily();
    } else {
        start_endless();
    }
}

// Unlike _start_first_run, this stops at the menu when no daily run was asked for.
void GameManager::_after_startup() {
    if (_daily) {
        start_daily();
    } else {
        go_to_menu();
    }
}

void GameManager::_wire_children() {
    track_generator.target = &player;
    player.track = &track_generator;
    camera.track = &track_generator;
    // A pointer to the setting itself, not a copy, so a change in the menu reaches the camera
    // without wiring it again.
    camera.reduced_motion = &global().reduced_motion;
    player.set_flash_limiter(flashes);
    input_controller.player = &player;
    input_controller.camera = &camera;
}

void GameManager::_subscribe() {
    SignalBus& bus = signal_bus();
    _connections.push_back(bus.player_died.connect([this] { _on_player_died(); }));
    _connections.push_back(bus.coin_picked.connect([this] { _on_coin_picked(); }));
    _powerup_connection =
        bus.powerup_picked.connect([this](PowerUp::Type type) { _on_powerup_picked(type); });
    _connections.push_back(bus.obstacle_smashed.connect([this] { _on_obstacle_smashed(); }));
    _connections.push_back(bus.shield_broken.connect([this] { _on_shield_broken(); }));
    // Losing focus pauses the run; outside a run pause_game ignores it.
    _focus_connection =
        tree()->input().focus_lost.connect([this](Input::FocusLoss) { pause_game(); });
    // A controller that drops out mid-run leaves the player with nothing to steer by.
    _controller_connection =
        tree()->input().joy_connection_changed.connect([this](int, bool connected) {
            if (!connected) pause_game();
        });
    _booster_connection = player.boosted.connect([this] { _rumble(BOOSTER_RUMBLE); });
}

// --- Run operations.

void GameManager::start_endless() {
    // Watching ends before the start, because _start_run asks the replays who steers the ball.
    _replays->stop_watching();
    _start_run(Replay::Mode::ENDLESS);
}

void GameManager::start_daily() {
    _replays->stop_watching();
    _start_run(Replay::Mode::DAILY);
}

// Keeps the kind of run but not its date: _start_run reads the clock again, so a daily run retried
// after midnight UTC is on the new day's track.
void GameManager::restart_run() {
    _replays->stop_watching();
    _start_run(_run_mode);
}

void GameManager::watch_last_run() {
    // Of the kind of the run that just ended, so that retry afterwards is one too.
    if (_replays->watch_last()) _start_run(_run_mode);
}

// Can be entered from the menu, from a pause, in mid-run or after a death, so it sets again
// whatever those states may have left behind. The replays are called on both sides of the world's
// reset, and that order has to stay.
void GameManager::_start_run(Replay::Mode mode) {
    _ensure_unpaused();
    // The speed of a watched run is not the player's.
    if (!_replays->playing_back()) tree()->set_tick_scale(1.0);
    _run_mode = mode;
    // An endless run carries the date 0, which no real day has.
    _daily_date = mode == Replay::Mode::DAILY ? _daily_seed.date() : 0;
    _playback_announced = false;
    // Before the reset, which lays the track from the generator the run starts with.
    _replays->before_run(mode, _daily_date);
    // Speed and difficulty go back to their starting values before the reset, so the first
    // segments are not laid with the difficulty the last run had reached.
    player.max_forward_speed = BASE_SPEED;
    track_generator.difficulty = 0.0;
    hud->setup_run(global().high_score);
    _reset_world();
    _replays->after_reset();
    state = State::PLAYING;
    main_menu->hide();
    game_over_screen->hide();
    hud->show();
    player.refresh_skin();
    // Undoes the freeze that _on_player_died or _end_watch put on the ball.
    player.set_frozen(false);
    // A playback steers the ball itself.
    input_controller.set_active(!_replays->playing_back());
    // Emitted last, so listeners find the world reset, the screens switched and the state already
    // PLAYING.
    signal_bus().run_started.emit();
}

void GameManager::go_to_menu() {
    _ensure_unpaused();
    _replays->run_abandoned();
    _replays->stop_watching();
    tree()->set_tick_scale(1.0);
    // The state changes before the reset, so a death or a pickup reported while the world is being
    // rebuilt is ignored by the handlers.
    state = State::MENU;
    track_generator.difficulty = 0.0;
    input_controller.set_active(false);
    _reset_world();
    main_menu->show();
    hud->hide();
    game_over_screen->hide();
}

void GameManager::_reset_world() {
    // The order is fixed: the camera snaps to the heading the track has just set.
    _score = 0.0;
    // No whole score equals -1, so the first tick of the run updates the HUD and emits
    // score_changed even when the score is still 0.
    _score_shown = -1;
    _run_coins = 0;
    _recall_shields();
    player.reset_state(SPAWN_POINT);
    track_generator.reset();
    camera.snap_to_target();
    hud->set_score(0);
    hud->set_coins(0);
    hud->set_effects({});
    // _update_powerup_hud runs only during play, so a run that ended while blinded would otherwise
    // leave its overlay over the menu.
    _blind_mat->set_parameter("strength", 0.0f);
}

void GameManager::_recall_shields() {
    // A shield still flying belongs to the run that threw it, not to the next one.
    for (std::size_t i = child_count(); i-- > 0;) {
        // The loop counts down, so removing a child does not shift the ones still to be visited.
        if (auto* shield = dynamic_cast<ShieldProjectile*>(child(i))) free_child(*shield);
    }
}

// The pause button, the cancel key, a lost focus and a dropped controller all end here, so it must
// bear a call at any moment: outside PLAYING it does nothing. Regaining focus does not resume the
// run.
void GameManager::pause_game() {
    if (state != State::PLAYING) return;
    state = State::PAUSED;
    tree()->set_paused(true);
    pause_menu->show();
}

void GameManager::resume_game() {
    if (state != State::PAUSED) return;
    tree()->set_paused(false);
    pause_menu->hide();
    state = State::PLAYING;
}

// Leaves the state alone, unlike resume_game, because the caller is about to set the next one.
void GameManager::_ensure_unpaused() {
    tree()->set_paused(false);
    pause_menu->hide();
}

// --- The run loop.

void GameManager::_physics_process(double delta) {
    if (!hud) return;  // the screens could not be built; the program is quitting
    if (_scripted_modes) _scripted_modes->step();
    _run_loop(delta);
    // Tested again, since _run_loop may just have ended the run by a fall.
    if (state != State::PLAYING) return;
    // Last in this tick before the ball's, which reads the steering target.
    _replays->before_ball_tick();
    const ReplayPlayer* playback = _replays->playback();
    // The flag lets the verdict out once per run, whether the recording finishes here or the ball
    // dies first in _on_player_died. It is set before the emit, so a listener that causes a death
    // does not bring a second announcement.
    if (playback && playback->done() && !_playback_announced) {
        _playback_announced = true;
        playback_ended.emit(playback->verdict());
        // The listeners of playback_ended have just run and may have changed the state, so it is
        // read once more.
        if (_replays->watching() && state == State::PLAYING) _end_watch();
    }
}

void GameManager::_run_loop(double delta) {
    if (state != State::PLAYING) return;
    // The score is the distance covered, in any direction: at speed 30 a tick of 1/60 s adds 0.5.
    _score += glm::length(player.linear_velocity()) * delta;
    const int whole = static_cast<int>(std::floor(_score));
    // The HUD is touched only when the whole number changes, for example from 41.9 to 42.1; the
    // signal carries the fraction too.
    if (whole != _score_shown) {
        _score_shown = whole;
        hud->set_score(whole);
        signal_bus().score_changed.emit(_score);
    }
    // Difficulty grows in a line with the score and stays at 1 past ENDLESS_RAMP_SCORE. Halfway
    // there it is 0.5, and the top speed lies midway between BASE_SPEED and MAX_ENDLESS_SPEED.
    const double d = std::clamp(_score / ENDLESS_RAMP_SCORE, 0.0, 1.0);
    track_generator.difficulty = d;
    player.max_forward_speed = BASE_SPEED + (MAX_ENDLESS_SPEED - BASE_SPEED) * d;
    _update_powerup_hud();
    const TrackFrame& frame = track_generator.current_frame;
    // Height is measured along the track's own up axis from the current frame, not as world
    // height, so a long descent is no fall: with a level frame at y = -30, a ball at y = -29.5 is
    // 0.5 above the track.
    const double height = glm::dot(player.global_position() - frame.origin, frame.basis[1]);
    if (height < FALL_BELOW_TRACK) _on_player_died();
}

// --- The end of a run.

void GameManager::_on_player_died() {
    if (_modes.has(RunMode::SHOTS) && !_shots_allow_death) return;
    // A death can be reported by the signal and by the fall check in _run_loop; the first report
    // changes the state, and later ones stop here.
    if (state != State::PLAYING) return;
    state = State::GAMEOVER;
    player.set_frozen(true);
    input_controller.set_active(false);
    signal_bus().run_ended.emit();
    audio_manager().play_sfx("hit");
    camera.add_shake(1.0f);
    _flash_screen();
    player.play_death_fx();
    _rumble(DEATH_RUMBLE);
    const int final_score = static_cast<int>(std::floor(_score));
    // Before _keep_result, which takes the run to send from the replays' last_run.
    _replays->run_ended(final_score, _run_coins, DailySeed::system_unix_time());
    // A playback proves or shows a run; the purse and the records are not its to change.
    const bool playing_back = _replays->playing_back();
    // The short circuit matters: during a playback _keep_result is not called at all, so nothing
    // is banked or saved.
    const bool is_record = !playing_back && _keep_result(final_score);
    hud->hide();
    if (!playing_back) {
        // Kept for the panel shown after this run has been watched.
        _last_result = {final_score, is_record, _run_coins};
        result_recorded.emit(final_score, _run_coins, is_record);
    }
    if (const ReplayPlayer* playback = _replays->playback(); playback && !_playback_announced) {
        _playback_announced = true;
        playback_ended.emit(playback->verdict());
    }
    // After a quick restart and a second death the first timer may still be running; it would show
    // the old score over the new result.
    if (_result_timer) tree()->cancel_timer(_result_timer);
    // Score and record flag are captured by value, since a restart clears _score. If the player
    // has restarted or gone to the menu in the meantime, the state test drops the panel.
    _result_timer = tree()->create_timer(GAMEOVER_DELAY, true, [this, final_score, is_record] {
        _result_timer = 0;
        if (state == State::GAMEOVER) _show_result(final_score, is_record);
    });
}

// Coins are banked whether or not the score is a record, and the game is saved once, after the
// records have been updated.
bool GameManager::_keep_result(int final_score) {
    Global& progress = global();
    progress.bank_coins(_run_coins);
    // Equalling the best is no record: with a best of 500, a score of 500 returns false and 501
    // returns true.
    const bool is_record = final_score > progress.high_score;
    if (is_record) progress.high_score = final_score;
    if (_run_mode == Replay::Mode::DAILY) _keep_daily_best(final_score);
    progress.save_game();
    // The scripted modes never reach the backend.
    const bool scripted = _modes.has(RunMode::AUTOTEST) || _modes.has(RunMode::SOAK);
    if (is_record && !scripted) {
        // There may be no stored run, in which case the record is sent with empty replay bytes.
        const Replay* run = _replays->last_run();
        api().start(api().save_record(final_score, run ? run->to_bytes() : std::string()));
    }
    return is_record;
}

// The date is the one the run started on, so a run that crosses midnight counts for its first day.
// With 900 stored for 20240307, a 700 on that date is dropped, but a 700 on 20240308 replaces it.
// Saving is left to _keep_result.
void GameManager::_keep_daily_best(int final_score) {
    Global& progress = global();
    const auto date = static_cast<int>(_daily_date);
    // Another day's best is no best for today.
    if (progress.daily_best_date == date && final_score <= progress.daily_best_score) return;
    progress.daily_best_date = date;
    progress.daily_best_score = final_score;
}

// _keep_result has already raised the high score by now, so after a record the panel shows the new
// score as the best too.
void GameManager::_show_result(int final_score, bool is_record) {
    Result result{final_score, is_record, _run_coins};
    // After watching a run, its panel is the one the run ended with.
    if (_replays->watching()) result = _last_result;
    game_over_screen->offer_watch(_replays->can_watch_last());
    game_over_screen->show_result(result.score, global().high_score, result.is_record,
                                  result.coins);
    result_shown.emit(result.score, global().high_score, result.is_record, result.coins);
}

// For a watched recording that finishes without a death. The result follows at once, with no
// delay, sound or death effects; steering was already switched off in _start_run.
void GameManager::_end_watch() {
    state = State::GAMEOVER;
    player.set_frozen(true);
    hud->hide();
    _show_result(_last_result.score, _last_result.is_record);
}

// --- Event handlers.

void GameManager::_on_coin_picked() {
    // A coin touched after the ball has died is not counted. The count reaches the purse only
    // through _keep_result, so a run that is restarted or left for the menu banks nothing.
    if (state != State::PLAYING) return;
    _run_coins += 1;
    hud->set_coins(_run_coins);
    audio_manager().play_sfx("coin");
    signal_bus().coin_collected.emit(_run_coins);
}

namespace {
// Each trap has its own sound; every good item plays "powerup".
const char* pickup_sound(PowerUp::Type type) {
    switch (type) {
        case PowerUp::BLIND:
            return "blind";
        case PowerUp::INVERT:
            return "invert";
        case PowerUp::QUAKE:
            return "quake";
        case PowerUp::SHIELD:
        case PowerUp::MAGNET:
        case PowerUp::BOOST:
            break;
    }
    return "powerup";
}
}  // namespace

void GameManager::_on_powerup_picked(PowerUp::Type type) {
    if (state != State::PLAYING) return;
    // The effect is applied before powerup_applied is emitted, so listeners see the player already
    // changed.
    player.apply_powerup(type);
    audio_manager().play_sfx(pickup_sound(type));
    if (PowerUp::is_negative(type)) camera.add_shake(0.6f);
    powerup_applied.emit(type);
}

// Not tied to the state, unlike the pickups: it only plays a sound and shakes the camera, and
// leaves the run's numbers alone.
void GameManager::_on_obstacle_smashed() {
    audio_manager().play_sfx("break");
    camera.add_shake(0.45f);
}

void GameManager::_on_shield_broken() {
    camera.add_shake(0.7f);
    _rumble(SHIELD_BREAK_RUMBLE);
}

void GameManager::_rumble(const Rumble& rumble) {
    tree()->input().start_joy_vibration(rumble.weak, rumble.strong, rumble.seconds);
}

// --- Key actions.

void GameManager::_unhandled_input(InputEvent& event) {
    if (!hud) return;
    const Input& input = tree()->input();
    // The speed key counts only during a playback, switching between normal and PLAYBACK_FAST. A
    // run the player steers goes back to 1 in _start_run.
    if (_replays->playing_back() && input.event_is_action_pressed(event, "replay_speed")) {
        tree()->set_tick_scale(tree()->tick_scale() == 1.0 ? PLAYBACK_FAST : 1.0);
        event.handled = true;
        return;
    }
    // In the menu or during a pause the restart key does nothing here, and the event is left
    // unhandled for others.
    if (input.event_is_action_pressed(event, "restart")) {
        if (state == State::PLAYING || state == State::GAMEOVER) {
            restart_run();
            event.handled = true;
        }
        return;
    }
    if (input.event_is_action_pressed(event, "ui_cancel") && state == State::PLAYING) {
        pause_game();
        event.handled = true;
    }
}

// --- Look of the world and the screens.

void GameManager::_tune_performance() {
    WorldLook::tune(_profile, *tree(), _view);
}

void GameManager::_build_environment() {
    WorldLook::build(_profile, *this);
}

std::optional<std::string> GameManager::_build_ui() {
    _ui_layer = &create_child<CanvasLayer>("UI");
    // The screens keep processing while the tree is paused; otherwise the pause menu could not
    // answer its own buttons.
    _ui_layer->set_process_mode(ProcessMode::ALWAYS);
    UITheme::set_text_size(global().text_size);
    // Bottom to top; a later child is drawn over the earlier ones and hears the
    // pointer first.
    auto loaded = std::make_unique<HUD>();
    // Loaded before it joins the layer, so a screen without its layout never enters the tree, and
    // hud stays null for the checks in _physics_process and _unhandled_input.
    if (auto error = loaded->load()) return error;
    hud = &_ui_layer->add_child(std::move(loaded));
    hud->hide();
    _connections.push_back(hud->pause_pressed.connect([this] { pause_game(); }));
    auto& blind = _ui_layer->create_child<BlindOverlay>();
    _blind_mat = blind.material;
    _flash = &_ui_layer->create_child<ColorRect>("HitFlash", glm::vec4(1.0f, 0.35f, 0.3f, 0.0f));
    // The rectangle covers the whole screen even while transparent, and would otherwise catch the
    // pointer meant for the HUD beneath it.
    _flash->mouse_filter = Control::MouseFilter::IGNORE;
    auto menu = std::make_unique<MainMenu>(_daily_seed);
    if (auto error = menu->load()) return error;
    main_menu = &_ui_layer->add_child(std::move(menu));
    _connections.push_back(main_menu->start_pressed.connect([this] { start_endless(); }));
    _connections.push_back(main_menu->contrast_changed.connect([this] { apply_high_contrast(); }));
    _connections.push_back(main_menu->daily_pressed.connect([this] { start_daily(); }));
    pause_menu = &_ui_layer->create_child<PauseMenu>();
    _connections.push_back(pause_menu->resume_pressed.connect([this] { resume_game(); }));
    _connections.push_back(pause_menu->restart_pressed.connect([this] { restart_run(); }));
    _connections.push_back(pause_menu->menu_pressed.connect([this] { go_to_menu(); }));
    game_over_screen = &_ui_layer->create_child<GameOverScreen>();
    _connections.push_back(game_over_screen->retry_pressed.connect([this] { restart_run(); }));
    _connections.push_back(game_over_screen->watch_pressed.connect([this] { watch_last_run(); }));
    _connections.push_back(game_over_screen->menu_pressed.connect([this] { go_to_menu(); }));
    // The cast is unchecked, so each direct child of this layer has to be a Control.
    for (std::size_t i = 0; i < _ui_layer->child_count(); ++i) {
        static_cast<Control*>(_ui_layer->child(i))
            ->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    }
    return std::nullopt;
}

// Called before the world is built and again whenever the menu's contrast setting changes, so it
// must work both with and without existing objects; the floor is skipped while it has no material.
void GameManager::apply_high_contrast() {
    const bool high = global().high_contrast;
    // A quieter grid under brighter objects.
    if (const auto& floor = track_generator.look().floor_mat) {
        // Scaled from the constant colours, not from the material's current ones, so repeated
        // calls do not dim the grid further and further.
        const float grid = high ? HIGH_CONTRAST_GRID : GRID;
        floor->set_shader_color("line_color", track_programs::FLOOR_LINE_COLOR * grid);
        floor->set_shader_color("edge_color", track_programs::FLOOR_EDGE_COLOR * grid);
    }
    FloorShade::set_high_contrast(high);
    Obstacle::set_high_contrast(high);
    BoosterPad::set_high_contrast(high);
}

void GameManager::_flash_screen() {
    // Refused with reduced motion or too soon after another flash; the rest of the death goes on
    // without it.
    if (!flashes.allow_flash()) return;
    _flash->color.a = 0.5f;
    // The tween belongs to the manager, so it stands still while the game is paused.
    _flash_tween = tree()->create_tween(*this);
    _flash_tween->tween_float([this](float alpha) { _flash->color.a = alpha; }, 0.5f, 0.0f, 0.4);
}

void GameManager::_update_powerup_hud() {
    _effects.count = 0;
    // The shield has no time left to show, so its bar is full for as long as it is active.
    if (player.shield_active) _effects.add({0.35f, 0.75f, 1.0f, 1.0f}, 1.0, PowerUp::SHIELD);
    const struct {
        double time_left;
        double duration;
        glm::vec4 color;
        PowerUp::Type icon;
    } timed[] = {
        {player.magnet_time_left,
         Player::MAGNET_DURATION,
         {0.95f, 0.3f, 0.7f, 1.0f},
         PowerUp::MAGNET},
        {player.boost_time_left,
         Player::BOOST_DURATION,
         {1.0f, 0.75f, 0.15f, 1.0f},
         PowerUp::BOOST},
        {player.blind_time_left, Player::BLIND_DURATION, {0.55f, 0.3f, 0.9f, 1.0f}, PowerUp::BLIND},
        {player.invert_time_left,
         Player::INVERT_DURATION,
         {0.4f, 0.95f, 0.3f, 1.0f},
         PowerUp::INVERT},
        {player.quake_time_left, Player::QUAKE_DURATION, {1.0f, 0.2f, 0.15f, 1.0f}, PowerUp::QUAKE},
    };
    // Each running effect shows the share of its time that is left: 2 s of an 8 s effect gives
    // 0.25. One that has run out is left off the list.
    for (const auto& effect : timed) {
        if (effect.time_left > 0.0)
            _effects.add(effect.color, effect.time_left / effect.duration, effect.icon);
    }
    hud->set_effects(_effects.view());
    // The overlay stays at full strength until the last half second and then fades: with 0.2 s
    // left the strength is 0.4. It is written on each tick of play, so it also reaches 0 when the
    // effect ends.
    const double blind = player.blind_time_left;
    const double strength = blind > 0.0 ? std::clamp(blind / 0.5, 0.0, 1.0) : 0.0;
    _blind_mat->set_parameter("strength", static_cast<float>(strength));
}
