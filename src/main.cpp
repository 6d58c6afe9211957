// Zarvel: the command line into typed options, the resource root, then one Runtime
// runs the main scene. docs/update-order.md lists what one loop iteration does.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/CommandLine.h"
#include "app/ReplayVerifier.h"
#include "app/Runtime.h"
#include "engine/assets/AssetRoot.h"
#include "game/BuildIdentity.h"
#include "game/GameManager.h"
#include "game/Replay.h"

namespace {

constexpr const char* APP_NAME = "zarvel";
// How long the end of a watched replay stays on screen.
constexpr double WATCHED_END_SECONDS = 1.5;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The resource root: ZARVEL_DATA_DIR, the installed data beside the program, or the
// source tree of the build the program runs from.
void find_resource_root() {
    const AssetRoot::Search search = AssetRoot::search_for(APP_NAME);
    const std::filesystem::path root = AssetRoot::locate(search, APP_NAME);
    if (!root.empty()) {
        AssetRoot::set_path(root);
        return;
    }
    const std::filesystem::path installed = search.executable_folder / ".." / "share" / APP_NAME;
    AssetRoot::set_path(installed.lexically_normal());
    std::printf(
        "zarvel: no data folder at %s (set ZARVEL_DATA_DIR to one); the game uses its "
        "built-in shapes and the system's fonts.\n",
        AssetRoot::path().c_str());
}

// Only drivers that show a window on the display the environment names: a display
// that cannot be opened ends the start-up rather than drawing nowhere. SDL_VIDEODRIVER
// names the driver itself.
std::vector<std::string> video_drivers() {
    if (!environment("SDL_VIDEODRIVER").empty()) return {};
    std::vector<std::string> drivers;
    if (!environment("WAYLAND_DISPLAY").empty()) drivers.emplace_back("wayland");
    if (!environment("DISPLAY").empty()) drivers.emplace_back("x11");
    return drivers;
}

// The display that could not be opened, as the user would name it.
std::string display_name() {
    if (const std::string driver = environment("SDL_VIDEODRIVER"); !driver.empty()) {
        return "of the video driver \"" + driver + "\"";
    }
    std::string name;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const std::string value = environment(variable);
        if (!value.empty()) name += (name.empty() ? "" : " or ") + ("\"" + value + "\"");
    }
    return name;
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

RuntimeOptions runtime_options(const LaunchOptions& options) {
    const bool windowed = !options.headless;
    // Headless without a scripted mode is the normal game, at the pace of the clock.
    const bool real_time = windowed || !options.modes.any();
    RuntimeOptions runtime{
        .window = windowed, .audio_device = windowed, .real_time = real_time, .seed = options.seed};
    runtime.window_options.fullscreen = options.fullscreen;
    runtime.window_options.video_drivers = video_drivers();
    return runtime;
}

int run(const LaunchOptions& options) {
    if (options.verify) return verify(options.replay_file);
    std::optional<Replay> replay;
    if (!options.replay_file.empty()) {
        replay = load_replay(options.replay_file);
        if (!replay) return 2;
    }
    if (!options.headless && display_name().empty()) {
        std::fprintf(stderr, "zarvel: no display to open a window on; run with --headless\n");
        return 1;
    }
    const bool paced_headless = options.headless && !options.modes.any();
    if (paced_headless) {
        std::printf(
            "zarvel: headless without a scripted mode: the normal game at real time, "
            "until stopped (Ctrl+C)\n");
        std::fflush(stdout);
    }
    std::string error;
    WindowFailure failure = WindowFailure::NONE;
    std::unique_ptr<Runtime> runtime = Runtime::create(runtime_options(options), error, &failure);
    if (!runtime && failure == WindowFailure::GRAPHICS) {
        std::fprintf(stderr, "zarvel: %s\n", error.c_str());
        return 1;
    }
    if (!runtime) {
        std::fprintf(stderr,
                     "zarvel: cannot open a window on the display %s (%s); run with --headless\n",
                     display_name().c_str(), error.c_str());
        return 1;
    }
    const std::filesystem::path output_folder =
        options.headless ? std::filesystem::path() : AssetRoot::output_folder(APP_NAME);
    GameManager& game = runtime->root().add_child(std::make_unique<GameManager>(
        GameManager::Options{.modes = options.modes,
                             .headless = options.headless,
                             .view = &runtime->renderer(),
                             .profile = options.profile,
                             .output_folder = output_folder,
                             .window = runtime->window(),
                             .run_at_once = false,
                             .report_startup = !environment("ZARVEL_STARTUP_REPORT").empty(),
                             .daily = options.daily,
                             .playback = replay ? &*replay : nullptr}));
    // A watched replay says at its end whether it played out as recorded, and a moment
    // later the window closes with the verifier's exit status.
    // (A run watched from the result panel goes back to the panel instead.)
    SceneTree& tree = runtime->tree();
    Signal<const ReplayPlayer::Verdict&>::Connection ended;
    if (replay) {
        ended = game.playback_ended.connect([&tree](const ReplayPlayer::Verdict& verdict) {
            std::printf("%s\n", verdict.message.c_str());
            std::fflush(stdout);
            const int status = verdict.verified ? 0 : 1;
            tree.create_timer(WATCHED_END_SECONDS, true, [&tree, status] { tree.quit(status); });
        });
    }
    const double started = runtime->clock().now();
    const int status = runtime->run();
    if (paced_headless) {
        std::printf("zarvel: stopped after %llu ticks and %llu frames in %.2f s\n",
                    static_cast<unsigned long long>(runtime->tree().ticks_run()),
                    static_cast<unsigned long long>(runtime->tree().frames_run()),
                    runtime->clock().now() - started);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* exit = std::get_if<CommandLine::Exit>(&parsed)) {
        std::fputs(exit->text.c_str(), exit->status == 0 ? stdout : stderr);
        return exit->status;
    }
    const LaunchOptions& options = std::get<LaunchOptions>(parsed);
    find_resource_root();
    try {
        const int status = run(options);
        SDL_Quit();
        return status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zarvel: %s\n", error.what());
        return 1;
    }
}
