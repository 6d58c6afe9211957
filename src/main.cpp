// Zarvel: the command line into typed options, then one Runtime runs the main scene.
// docs/update-order.md lists what one loop iteration does, in order.
#include <SDL.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Runtime.h"
#include "game/GameManager.h"
#include "game/RunModes.h"

namespace {

constexpr const char* USAGE =
    "usage: zarvel [--headless] [--seed N] [--autotest | --soak | --shots]";

struct LaunchOptions {
    bool headless = false;
    std::optional<std::uint64_t> seed;
    RunModes modes;
};

std::optional<std::uint64_t> parse_seed(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<RunMode> parse_mode(std::string_view arg) {
    if (arg == "--autotest") return RunMode::AUTOTEST;
    if (arg == "--soak") return RunMode::SOAK;
    if (arg == "--shots") return RunMode::SHOTS;
    return std::nullopt;
}

// Returns the options, or the exit status when the program should stop at once.
std::optional<LaunchOptions> parse_arguments(int argc, char** argv, int& exit_status) {
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (const std::optional<RunMode> mode = parse_mode(arg)) {
            options.modes.add(*mode);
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

bool display_available() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

RuntimeOptions runtime_options(const LaunchOptions& options) {
    const bool windowed = !options.headless;
    return RuntimeOptions{
        .window = windowed, .audio_device = windowed, .real_time = windowed, .seed = options.seed};
}

int run(const LaunchOptions& options) {
    constexpr const char* NO_DISPLAY =
        "zarvel: no display to open a window on; run with --headless";
    if (!options.headless && !display_available()) {
        std::fprintf(stderr, "%s\n", NO_DISPLAY);
        return 1;
    }
    std::string error;
    std::unique_ptr<Runtime> runtime = Runtime::create(runtime_options(options), error);
    if (!runtime) {
        std::fprintf(stderr, "%s (%s)\n", NO_DISPLAY, error.c_str());
        return 1;
    }
    runtime->root().add_child(std::make_unique<GameManager>(GameManager::Options{
        .modes = options.modes, .headless = options.headless, .view = &runtime->renderer()}));
    return runtime->run();
}

}  // namespace

int main(int argc, char** argv) {
    int exit_status = 0;
    const std::optional<LaunchOptions> options = parse_arguments(argc, argv, exit_status);
    if (!options) return exit_status;
    try {
        const int status = run(*options);
        if (!options->headless) SDL_Quit();
        return status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zarvel: %s\n", error.what());
        return 1;
    }
}
