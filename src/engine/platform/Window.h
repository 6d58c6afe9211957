#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

// Why a window could not be had: no display to show it on, or a graphics driver that
// lacks what the game needs.
enum class WindowFailure { NONE, DISPLAY, GRAPHICS };

struct WindowOptions {
    std::string title = "Zarvel";
    glm::ivec2 size{1280, 720};  // in screen units; the drawable may have more pixels
    bool resizable = true;
    bool borderless = false;
    // Full screen at the desktop's resolution.
    bool fullscreen = false;
    bool visible = true;
    bool vsync = true;
    // An OpenGL ES 3.0 context instead of desktop GL 3.3 (the phone path).
    bool gles = false;
    // SDL video drivers to try, in order ("x11", "wayland"); empty leaves the choice to
    // SDL (and to SDL_VIDEODRIVER).
    std::vector<std::string> video_drivers = {};
};

// An SDL window with an OpenGL 3.3 core (or ES 3.0) context, current on the calling thread. It
// does not poll events: the input layer owns SDL's event queue.
//
// The main loop:
//     std::string error;
//     auto window = Window::open(options, error);  // null and `error` set: no display
//     GLRenderer renderer(*window);                 // destroyed before the window
//     each frame: renderer.render(tree, fraction); window->swap(); tree.notify_frame_drawn();
class Window {
public:
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error,
                                        WindowFailure* failure = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // In screen units (what the desktop calls the window's size).
    glm::ivec2 size() const;
    // In pixels of the GL drawable (larger than size() on high-DPI screens).
    glm::ivec2 drawable_size() const;
    // The desktop size of the screen that holds the window.
    glm::ivec2 screen_size() const;
    glm::ivec2 position() const;

    void set_borderless(bool borderless);
    // False when the desktop refuses.
    bool set_fullscreen(bool fullscreen);
    bool is_fullscreen() const;
    void set_position(glm::ivec2 position);
    void set_size(glm::ivec2 size);
    void set_title(const std::string& title);
    // False when the driver refuses the choice.
    bool set_vsync(bool vsync);

    void swap();

    // SDL's id of this window, as events carry it.
    std::uint32_t id() const;
    SDL_Window* sdl_window() const { return _window; }
    // The GL driver's name for the graphics adapter.
    std::string adapter_name() const;

private:
    Window(SDL_Window* window, void* context) : _window(window), _context(context) {}

    SDL_Window* _window;
    void* _context;  // SDL_GLContext
};
