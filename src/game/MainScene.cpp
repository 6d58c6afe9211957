/*
 * Builds the game node with its player, camera, input and track children, and hands the tree to
 * the caller.
 */
#include "game/MainScene.h"

#include "game/CameraController.h"
#include "game/GameManager.h"
#include "game/InputController.h"
#include "game/Player.h"
#include "game/TrackGenerator.h"

std::unique_ptr<GameManager> make_main_scene(std::vector<std::string> user_args, bool headless) {
    auto game = std::make_unique<GameManager>(std::move(user_args), headless);
    auto& player = game->create_child<Player>();
    auto& camera = game->create_child<CameraController>();
    // The player is the camera's sibling, hence the step up.
    camera.set_target_path("../" + player.name());
    game->create_child<InputController>();
    game->create_child<TrackGenerator>();
    return game;
}
