#pragma once

#include <memory>
#include <string>
#include <vector>

class GameManager;

// The main scene: GameManager with its four children, which it finds by name.
std::unique_ptr<GameManager> make_main_scene(std::vector<std::string> user_args, bool headless);
