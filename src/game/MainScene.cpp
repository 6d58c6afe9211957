#include "game/MainScene.h"

#include "engine/core/Node3D.h"
#include "game/FollowCamera.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/TrackGenerator.h"

std::unique_ptr<GameManager> make_main_scene(std::vector<std::string> user_args, bool headless) {
    auto game = std::make_unique<GameManager>(std::move(user_args), headless);
    auto& player = game->create_child<Player>();
    // Until the chase camera and the steering input exist: a plain follow camera, and
    // an input controller that does nothing.
    auto& camera = game->create_child<Node3D>("CameraController");
    auto& follow = camera.create_child<FollowCamera>();
    follow.target = &player;
    game->create_child<Node>("InputController");
    game->create_child<TrackGenerator>();
    return game;
}
