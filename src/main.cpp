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
#include "game/BuildIdentity.h"
#include "game/GameManager.h"
#include "game/Replay.h"
#include "game/ReplayVerifier.h"
#include "game/RunModes.h"

namespace {

constexpr const char* USAGE =
    "usage: zarvel [--headless] [--seed N] [--daily] [--autotest | --soak | --shots]\n"
    "       zarvel --replay FILE | --headless --verify FILE";
// How long the end of a watched replay stays on screen.
constexpr double WATCHED_END_SECONDS = 1.5;

struct LaunchOptions {
    bool headless = false;
    std::optional<std::uint64_t> seed;
    RunModes modes;
    bool daily = false;
    // A recorded run to watch in the window, or to re-simulate and check.
    std::string replay_file;
    bool verify = false;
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
        } else if (arg == "--daily") {
            options.daily = true;
        } else if (arg == "--replay" || arg == "--verify") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zarvel: %s needs a replay file\n%s\n", argv[i], USAGE);
                exit_status = 2;
                return std::nullopt;
            }
            options.verify = arg == "--verify";
            options.replay_file = argv[++i];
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
    if (!options.replay_file.empty() && options.headless && !options.verify) {
        std::fprintf(stderr, "zarvel: --replay plays in a window; --verify checks a replay\n%s\n",
                     USAGE);
        exit_status = 2;
        return std::nullopt;
    }
    return options;
}

// The replay of the command line, or nothing with one line on stderr.
std::optional<Replay> load_replay(const std::string& path) {
    Replay::Loaded loaded = Replay::read_file(path, BuildIdentity::simulation());
    if (!loaded) std::fprintf(stderr, "zarvel: %s: %s\n", path.c_str(), loaded.error.c_str());
    return std::move(loaded.replay);
}

// Exit status 0 when the replay plays out as recorded, 1 when it does not, 2 when it is
// refused.
int verify(const std::string& path) {
    const std::optional<Replay> replay = load_replay(path);
    if (!replay) return 2;
    const ReplayPlayer::Verdict verdict = ReplayVerifier::verify(*replay);
    std::printf("%s\n", verdict.message.c_str());
    return verdict.verified ? 0 : 1;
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
    if (options.verify) return verify(options.replay_file);
    std::optional<Replay> replay;
    if (!options.replay_file.empty()) {
        replay = load_replay(options.replay_file);
        if (!replay) return 2;
    }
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
    GameManager& game = runtime->root().add_child(std::make_unique<GameManager>(
        GameManager::Options{.modes = options.modes,
                             .headless = options.headless,
                             .view = &runtime->renderer(),
                             .daily = options.daily,
                             .playback = replay ? &*replay : nullptr}));
    // A watched replay says at its end whether it played out as recorded, and a moment
    // later the window closes with the verifier's exit status.
    SceneTree& tree = runtime->tree();
    const auto ended = game.playback_ended.connect([&tree](const ReplayPlayer::Verdict& verdict) {
        std::printf("%s\n", verdict.message.c_str());
        std::fflush(stdout);
        const int status = verdict.verified ? 0 : 1;
        tree.create_timer(WATCHED_END_SECONDS, true, [&tree, status] { tree.quit(status); });
    });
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
