#pragma once

#include <ctime>
#include <filesystem>

#include "engine/core/Node.h"

class Renderer;
class Window;

// The keys that belong to the window rather than to the game, heard in every state,
// paused or not: "toggle_fullscreen" (F11) switches full screen, "screenshot" (F12)
// saves what the window shows into the user's pictures folder as
// zarvel-YYYYMMDD-HHMMSS.png and prints the path.
class WindowShortcuts : public Node {
public:
    WindowShortcuts(Window& window, Renderer& view);

    // The file a screenshot taken at `now` goes to: the next free name in the folder.
    static std::filesystem::path screenshot_path(const std::filesystem::path& folder,
                                                 std::time_t now);

protected:
    void _unhandled_input(InputEvent& event) override;

private:
    // Saves the last drawn frame and says where, or that it could not.
    void _save_screenshot();

    Window& _window;
    Renderer& _view;
};
