/*
 * Acts on two input actions that the game left unhandled, one switching the window's full-screen
 * state and one writing an image of the view to disk. A screenshot goes from the pictures folder
 * to a free file name, then to a capture that is saved as PNG. The outcome is one printed line, on
 * stdout for success and on stderr for failure.
 */
#include "app/WindowShortcuts.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "engine/core/InputEvent.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/platform/UserFolders.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace fs = std::filesystem;

WindowShortcuts::WindowShortcuts(Window& window, Renderer& view)
    : Node("WindowShortcuts"), _window(window), _view(view) {
    // The node holds bare references to the window and the renderer, so both must outlive it.
    set_process_mode(ProcessMode::ALWAYS);
}

void WindowShortcuts::_unhandled_input(InputEvent& event) {
    const Input& input = tree()->input();
    if (input.event_is_action_pressed(event, "toggle_fullscreen")) {
        _window.set_fullscreen(!_window.is_fullscreen());
        event.handled = true;
    } else if (input.event_is_action_pressed(event, "screenshot")) {
        _save_screenshot();
        event.handled = true;
    }
}

fs::path WindowShortcuts::screenshot_path(const fs::path& folder, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Two in the same second keep both: the second gets "-2", and so on.
    std::error_code error;
    fs::path path = folder / ("zarvel-" + std::string(stamp) + ".png");
    // A failed existence check counts as "not there", so an unreadable folder ends the loop and
    // the trouble shows up when saving.
    for (int copy = 2; fs::exists(path, error); ++copy) {
        path = folder / ("zarvel-" + std::string(stamp) + "-" + std::to_string(copy) + ".png");
    }
    return path;
}

void WindowShortcuts::_save_screenshot() {
    const fs::path folder = UserFolders::pictures();
    if (folder.empty()) {
        std::fprintf(stderr, "zarvel: no pictures folder (no home folder is known)\n");
        return;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path path = screenshot_path(folder, std::time(nullptr));
    const auto image = _view.capture();
    // A folder that already exists sets no error, which is why the error code is tested and not
    // the return value of create_directories.
    if (error || !image || !image->save_png(path.string())) {
        std::fprintf(stderr, "zarvel: the screenshot could not be saved to %s\n", path.c_str());
        return;
    }
    std::printf("zarvel: screenshot saved to %s\n", path.c_str());
    std::fflush(stdout);
}
