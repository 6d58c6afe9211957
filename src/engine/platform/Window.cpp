/*
 * Opens an SDL window with an OpenGL context and forwards later calls on it to SDL. Opening goes
 * from the video subsystem through the context attributes and the window to the context, then
 * checks what the driver really gave. A failure at any step undoes the earlier ones and returns
 * null with the error text set. An open window holds one reference on the video subsystem, which
 * the destructor gives back last.
 */
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace {

constexpr int GL_MAJOR = 3;
constexpr int GL_MINOR = 3;
constexpr int ES_MAJOR = 3;
constexpr int ES_MINOR = 0;

// SDL's video subsystem is reference-counted, so other users (input, audio) may
// initialise and quit it independently.
bool init_video(const std::vector<std::string>& drivers, std::string& error) {
    if (drivers.empty()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return false;
    }
    // Each driver in turn, so that SDL never falls back to one that draws nowhere; the
    // choice overrides an empty SDL_VIDEODRIVER, which would let SDL try them all.
    error.clear();
    for (const std::string& driver : drivers) {
        // SDL reads the hint while video starts up, so it must be set before each attempt. If
        // video is already running, the first attempt succeeds with the driver in use.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        // The reasons add up, one per driver, in the form "x11: reason; wayland: reason".
        error += (error.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
    }
    return false;
}

void request_context(bool gles) {
    // The attributes are global to SDL and outlive a window, so leftovers from an earlier request
    // are cleared first. This has to run after video is up and before the window is created,
    // because SDL picks the pixel format then.
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, ES_MAJOR);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, ES_MINOR);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, GL_MAJOR);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, GL_MINOR);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws into its own target and copies it here, so the window
    // needs neither depth nor multisampling.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error,
                                     WindowFailure* failure) {
    // Gives `why` something to refer to when the caller passes no pointer, so the steps below need
    // no null test.
    WindowFailure ignored;
    WindowFailure& why = failure ? *failure : ignored;
    // Set ahead of the steps it describes, so that their early returns already carry the right
    // reason; it covers both starting video and creating the window.
    why = WindowFailure::DISPLAY;
    if (!init_video(options.video_drivers, error)) return nullptr;
    request_context(options.gles);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.size.x, options.size.y, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        // No Window exists yet to do this in its destructor, so the reference taken by init_video
        // is given back by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    const char* wanted_name = options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    why = WindowFailure::GRAPHICS;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("the graphics driver offers no ") + wanted_name + " context (" +
                SDL_GetError() + ")";
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // From here the object owns the window, the context and the video reference, so the failure
    // return below cleans up through the destructor.
    std::unique_ptr<Window> result(new Window(window, context));
    // Same packing as epoxy_gl_version: 3.3 becomes 33 and ES 3.0 becomes 30.
    const int wanted = options.gles ? ES_MAJOR * 10 + ES_MINOR : GL_MAJOR * 10 + GL_MINOR;
    // The first test catches the wrong kind of API: both sides are equal for desktop GL when ES
    // was asked for, and the reverse. The second catches an old version, such as 21 against 33.
    // The epoxy queries need a current context, which SDL_GL_CreateContext has just provided.
    if (epoxy_is_desktop_gl() == options.gles || epoxy_gl_version() < wanted) {
        const int version = epoxy_gl_version();
        error = std::string("the graphics driver offers ") +
                (epoxy_is_desktop_gl() ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) +
                "." + std::to_string(version % 10) + ", the game needs " + wanted_name;
        return nullptr;
    }
    why = WindowFailure::NONE;
    // The result is ignored, so a driver that refuses the vsync choice does not make opening fail.
    result->set_vsync(options.vsync);
    return result;
}

// Tears down in the reverse order of opening: the context is unbound and deleted while its window
// still exists, and the video reference goes last.
Window::~Window() {
    SDL_GL_MakeCurrent(_window, nullptr);
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const {
    glm::ivec2 size;
    SDL_GetWindowSize(_window, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::drawable_size() const {
    glm::ivec2 size;
    SDL_GL_GetDrawableSize(_window, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::screen_size() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(_window);
    // Without a known display or mode, the window's own size stands in for the screen's.
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return size();
    return {mode.w, mode.h};
}

glm::ivec2 Window::position() const {
    glm::ivec2 position;
    SDL_GetWindowPosition(_window, &position.x, &position.y);
    return position;
}

void Window::set_borderless(bool borderless) {
    SDL_SetWindowBordered(_window, borderless ? SDL_FALSE : SDL_TRUE);
}

bool Window::set_fullscreen(bool fullscreen) {
    return SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool Window::is_fullscreen() const {
    // The desktop full-screen flag contains this bit, so the test holds for both full-screen
    // modes.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::set_position(glm::ivec2 position) {
    SDL_SetWindowPosition(_window, position.x, position.y);
}

void Window::set_size(glm::ivec2 size) {
    // A zero or negative side leaves the window as it is.
    if (size.x <= 0 || size.y <= 0) return;
    SDL_SetWindowSize(_window, size.x, size.y);
}

void Window::set_title(const std::string& title) {
    SDL_SetWindowTitle(_window, title.c_str());
}

bool Window::set_vsync(bool vsync) {
    // The interval applies to the current context: 1 waits for a vertical retrace, 0 swaps at
    // once.
    return SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0;
}

void Window::swap() {
    SDL_GL_SwapWindow(_window);
}

std::uint32_t Window::id() const {
    return SDL_GetWindowID(_window);
}

std::string Window::adapter_name() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString gives null on failure, from which a std::string must not be built.
    return name ? name : "";
}
