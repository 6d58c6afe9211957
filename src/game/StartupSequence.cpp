#include "game/StartupSequence.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/core/Node3D.h"
#include "engine/core/SceneTree.h"
#include "engine/ui/CanvasLayer.h"
#include "game/CameraController.h"
#include "game/GameManager.h"
#include "game/Obstacle.h"
#include "game/PowerUp.h"
#include "game/TrackGenerator.h"
#include "game/ui/LoadingScreen.h"
#include "services/Global.h"
#include "services/ServerManager.h"
#include "services/Services.h"
#include "services/SkinManager.h"

namespace {

// The fitted size and glow of each kind of model the warm-up shows.
constexpr float WARM_SIZE = 1.0f;
constexpr float OBSTACLE_GLOW = 0.12f;
constexpr float ITEM_GLOW = 0.45f;
constexpr float SKIN_GLOW = 0.5f;
constexpr float WARM_DISTANCE = 4.0f;

// A record the server holds as a whole number of at least 0; anything else counts as
// none.
int server_score_of(const API::Record& data) {
    const auto found = data.find("high_score");
    if (found == data.end() || !found->is_number()) return 0;
    if (found->is_number_unsigned()) {
        return static_cast<int>(std::min<std::uint64_t>(found->get<std::uint64_t>(), INT_MAX));
    }
    if (found->is_number_integer()) {
        return static_cast<int>(std::clamp<std::int64_t>(found->get<std::int64_t>(), 0, INT_MAX));
    }
    const double value = found->get<double>();
    if (!(value >= 0.0)) return 0;
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

}  // namespace

StartupSequence::StartupSequence(GameManager& game, bool report)
    : _game(game), _report(report), _run(_run_loading()) {
    _game.camera.current = false;
    _first_frame_drawn = _after_first_frame();
    _first_frame_drawn.start();
    _run.start();
}

StartupSequence::~StartupSequence() = default;

Task<> StartupSequence::_after_first_frame() {
    co_await _game.tree()->frame_drawn();
    _game.camera.current = true;
    if (!_report) co_return;
    std::printf("[startup] first frame drawn\n");
    std::fflush(stdout);
}

void StartupSequence::_set_progress(double frac, std::string_view status) {
    // The backend's part may end after the screen is gone.
    if (_loading) _loading->set_progress(frac, status);
}

Task<> StartupSequence::_run_loading() {
    SceneTree& tree = *_game.tree();
    // Over every other screen.
    _loading = &_game._ui_layer->create_child<LoadingScreen>();
    // Without its layout the screen still covers the view with its backdrop.
    if (const auto error = _loading->load()) {
        std::fprintf(stderr, "zarvel: %s\n", error->c_str());
        std::fflush(stderr);
    }
    _game.hud->hide();
    co_await tree.next_frame();
    _set_progress(0.15, STATUS_BUILDING);
    co_await tree.next_frame();
    _game.track_generator.build_world();
    _set_progress(0.6, STATUS_LOADING);
    co_await tree.next_frame();
    Node3D& holder = _warm_models();
    _set_progress(0.9, STATUS_GRAPHICS);
    co_await tree.next_frame();
    co_await tree.next_frame();
    // The bar stays at 0.9; only the text changes.
    _set_progress(0.75, STATUS_CONNECTING);
    Global& progress = global();
    if (progress.player_username.empty() || progress.player_username == "test") {
        progress.player_username = progress._generate_username();
        progress.save_game();
    }
    co_await _wait_online();
    _game.free_child(holder);
    _set_progress(1.0, STATUS_READY);
    while (!_loading->is_done())
        co_await tree.next_frame();
    co_await tree.wait(LINGER_SECONDS);
    _game._ui_layer->free_child(*_loading);
    _loading = nullptr;
    _game._after_startup();
    if (_report && _game.state == GameManager::State::MENU) {
        std::printf("[startup] menu open\n");
        std::fflush(stdout);
    }
}

Task<> StartupSequence::_wait_online() {
    SceneTree& tree = *_game.tree();
    // Every request ends within the client's time-out, but a sign-in and a sync are
    // three of them in a row: the whole part gets one time-out, and what is still
    // under way then goes on behind the menu.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(api().timeout_seconds());
    _online = _go_online();
    _online.start();
    while (!_online.done() && std::chrono::steady_clock::now() < deadline)
        co_await tree.next_frame();
}

Task<> StartupSequence::_go_online() {
    co_await api().init_session();
    if (!server_manager().is_logged_in()) co_return;
    _set_progress(0.92, STATUS_SYNCING);
    co_await _sync_with_server();
}

Task<> StartupSequence::_sync_with_server() {
    // An empty record when the request fails: a server score of 0.
    const API::Record data = co_await api().get_player_data();
    const int server_score = server_score_of(data);
    Global& progress = global();
    if (server_score > progress.high_score) {
        progress.high_score = server_score;
        progress.save_game();
    }
    const int send_score = progress.high_score > server_score ? progress.high_score : -1;
    co_await api().save_player_data(send_score, 1, _player_extra());
}

API::Record StartupSequence::_player_extra() {
    const Global& progress = global();
    return API::Record{{"skin", progress.active_skin}, {"coins", progress.coins}};
}

Node3D& StartupSequence::_warm_models() {
    auto& holder = _game.create_child<Node3D>("WarmUp");
    // In view of the camera, which looks along its -Z axis, under the loading screen.
    const Transform3D view = _game.camera.global_transform();
    holder.set_position(view.origin - WARM_DISTANCE * view.basis[2]);
    for (const auto& [type, scene] : Obstacle::model_scenes()) {
        if (scene) holder.add_child(Obstacle::make_model_visual(*scene, WARM_SIZE, OBSTACLE_GLOW));
    }
    for (const auto& [type, scene] : PowerUp::model_scenes()) {
        if (scene) holder.add_child(Obstacle::make_model_visual(*scene, WARM_SIZE, ITEM_GLOW));
    }
    for (const Skin& skin : SkinManager::SKINS) {
        if (skin.model.empty() || !AssetRoot::exists(skin.model)) continue;
        if (const auto scene = GltfLoader::load(skin.model))
            holder.add_child(Obstacle::make_model_visual(*scene, WARM_SIZE, SKIN_GLOW));
    }
    return holder;
}
