// Zarvel: argument parsing, services start-up, the main scene and the loop.
// docs/update-order.md lists what one loop iteration does, in order.
#include <SDL.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneTree.h"
#include "engine/input/SdlInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Gui.h"
#include "game/GameManager.h"
#include "game/MainScene.h"
#include "services/Services.h"

namespace {

constexpr const char* USAGE =
    "usage: zarvel [--headless] [--seed N] [--autotest | --soak | --shots]";
// A frame slower than this counts as this long (a debugger stop, a dragged window).
constexpr double MAX_FRAME_SECONDS = 0.25;

struct LaunchOptions {
    bool headless = false;
    std::optional<std::uint64_t> seed;
    std::vector<std::string> user_args;  // the scripted-mode flags, for GameManager
};

std::optional<std::uint64_t> parse_seed(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Returns the options, or the exit status when the program should stop at once.
std::optional<LaunchOptions> parse_arguments(int argc, char** argv, int& exit_status) {
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--autotest" || arg == "--soak" || arg == "--shots") {
            options.user_args.emplace_back(arg);
        } else if (arg == "--seed" || arg.starts_with("--seed=")) {
            const bool inline_value = arg.starts_with("--seed=");
            if (!inline_value && i + 1 >= argc) {
                std::fprintf(stderr, "zarvel: --seed needs a number\n%s\n", USAGE);
                exit_status = 2;
                return std::nullopt;
            }
            const std::string_view text =
                inline_value ? arg.substr(7) : std::string_view(argv[++i]);
            options.seed = parse_seed(text);
            if (!options.seed) {
                std::fprintf(stderr, "zarvel: --seed takes a whole number from 0 to %llu\n%s\n",
                             static_cast<unsigned long long>(UINT64_MAX), USAGE);
                exit_status = 2;
                return std::nullopt;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", USAGE);
            exit_status = 0;
            return std::nullopt;
        } else {
            std::fprintf(stderr, "zarvel: unknown option \"%.64s\"\n%s\n", argv[i], USAGE);
            exit_status = 2;
            return std::nullopt;
        }
    }
    return options;
}

// The tree, the physics world and the services around one main scene; the scene
// leaves before the services go.
class Game {
public:
    // `gpu_name` is the GL context's adapter, for the device record; empty headless.
    explicit Game(const LaunchOptions& options, Clock::Mode clock_mode, std::string gpu_name = {})
        : _clock(clock_mode), _tree(_clock) {
        _physics.attach(_tree);
        _services = std::make_unique<Services>(
            ServiceContext{_tree, options.headless, std::move(gpu_name)});
    }
    ~Game() {
        Node& root = _tree.root();
        while (root.child_count() > 0)
            root.remove_child(*root.child(root.child_count() - 1));
        _tree.flush_deleted();
        _services.reset();
        _physics.detach(_tree);
    }

    GameManager& add_main_scene(const LaunchOptions& options, Renderer* renderer) {
        auto scene = make_main_scene(options.user_args, options.headless);
        scene->set_renderer(renderer);
        scene->set_resource_root(ZARVEL_SOURCE_ROOT);
        return _tree.root().add_child(std::move(scene));
    }

    Clock& clock() { return _clock; }
    SceneTree& tree() { return _tree; }

private:
    Clock _clock;
    SceneTree _tree;
    // Pointer events reach the UI's controls before the game.
    Gui _gui{_tree};
    PhysicsWorld _physics;
    std::unique_ptr<Services> _services;
};

int run_headless(const LaunchOptions& options) {
    Game game(options, Clock::Mode::SIMULATED);
    SceneTree& tree = game.tree();
    NullRenderer renderer;
    game.add_main_scene(options, nullptr);
    // Exactly one tick and one frame per iteration, every clock on simulated time.
    while (!tree.quit_requested()) {
        game.clock().advance(SceneTree::TICK_SECONDS);
        tree.tick();
        tree.process_frame(SceneTree::TICK_SECONDS);
        renderer.render(tree, 0.0f);
        tree.notify_frame_drawn();
        tree.flush_deleted();
    }
    return tree.exit_code();
}

bool display_available() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

int run_windowed(const LaunchOptions& options) {
    constexpr const char* NO_DISPLAY =
        "zarvel: no display to open a window on; run with --headless";
    if (!display_available()) {
        std::fprintf(stderr, "%s\n", NO_DISPLAY);
        return 1;
    }
    std::string error;
    std::unique_ptr<Window> window = Window::open(WindowOptions{}, error);
    if (!window) {
        std::fprintf(stderr, "%s (%s)\n", NO_DISPLAY, error.c_str());
        return 1;
    }
    int status = 0;
    {
        Game game(options, Clock::Mode::REAL, window->adapter_name());
        SceneTree& tree = game.tree();
        GLRenderer renderer(*window);
        if (!renderer.ready()) std::fprintf(stderr, "zarvel: %s\n", renderer.error().c_str());
        SdlInput input(tree, window->sdl_window());
        game.add_main_scene(options, &renderer);
        double last = game.clock().now();
        while (!tree.quit_requested()) {
            if (input.poll()) tree.quit(0);
            const double now = game.clock().now();
            const double elapsed = std::min(now - last, MAX_FRAME_SECONDS);
            last = now;
            tree.advance_ticks(elapsed);
            tree.process_frame(elapsed);
            renderer.render(tree, static_cast<float>(tree.interpolation_fraction()));
            window->swap();
            tree.notify_frame_drawn();
            tree.flush_deleted();
        }
        status = tree.exit_code();
    }
    window.reset();
    SDL_Quit();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int exit_status = 0;
    const std::optional<LaunchOptions> options = parse_arguments(argc, argv, exit_status);
    if (!options) return exit_status;
    if (options->seed) Random::set_seed_override(*options->seed);
    try {
        return options->headless ? run_headless(*options) : run_windowed(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zarvel: %s\n", error.what());
        return 1;
    }
}
