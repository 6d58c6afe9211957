/*
 * Turns the program's arguments into launch options, or into a text and an exit status. One pass
 * over the arguments fills the options and returns at the first mistake, or at a request for help
 * or the version. Rules that involve several flags are checked after the loop, so the order of the
 * flags doesn't matter to them.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <string_view>

#include "SourceRevision.h"  // generated at build time

#ifndef ZARVEL_VERSION
// Lets a build that defines no version still compile; --version then prints 0.
#define ZARVEL_VERSION "0"
#endif

namespace {

constexpr const char* USAGE =
    "usage: zarvel [--headless] [--fullscreen] [--seed N] [--daily] [--profile phone|desktop] "
    "[--autotest | --soak | --shots] [--replay FILE | --verify FILE]";

struct Flag {
    const char* names;
    const char* meaning;
};

// Feeds only the help text, in this order. The parser doesn't read it, so a new flag also needs a
// branch in parse and a place in USAGE.
constexpr Flag FLAGS[] = {
    {"-h, --help", "print this help and exit"},
    {"--version", "print the name, the version and the source revision, and exit"},
    {"--headless", "no window, GL context or sound device; alone, the normal game at real time"},
    {"--fullscreen", "start full screen (F11 switches in the game)"},
    {"--seed N", "seed every random generator with the whole number N, so a run repeats"},
    {"--autotest", "play a short scripted run, print what happens and quit"},
    {"--soak", "play 200 s with the ball kept alive, printing object and memory counts"},
    {"--shots", "take the screenshots of the menus, a run and the panels, then quit"},
    {"--daily", "run on the day's daily track, racing the ghost of the day's best run"},
    {"--profile P",
     "draw with the phone's lighter look or the desktop's (default: the platform's)"},
    {"--replay FILE", "watch a recorded run: Escape pauses, F doubles the speed"},
    {"--verify FILE", "re-simulate a recorded run without a window and say if it holds"},
};

// Accepts the text only if all of it is a number that fits 64 bits. "12x" stops before the end,
// "-1" is no unsigned number and 18446744073709551616 is out of range, so each gives nullopt.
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

// Status 2 marks a usage mistake; being nonzero, it sends the text to standard error.
CommandLine::Exit mistake(const std::string& what) {
    return {2, "zarvel: " + what + "\n" + USAGE + "\n"};
}

// At most 64 bytes of what the user typed, so a huge argument makes no huge line.
std::string quoted(std::string_view arg) {
    return "\"" + std::string(arg.substr(0, 64)) + "\"";
}

std::string help() {
    std::string text = std::string(USAGE) + "\n";
    for (const Flag& flag : FLAGS) {
        std::string names = flag.names;
        // Pads the names into a column. The longest, "--verify FILE", has 13 characters, so one
        // space remains before its meaning; resize would cut a name longer than 14.
        names.resize(14, ' ');
        text += "  " + names + flag.meaning + "\n";
    }
    return text;
}

std::string version() {
    std::string text = std::string("Zarvel ") + ZARVEL_VERSION;
    if (std::string_view(ZARVEL_REVISION).empty()) return text + "\n";
    return text + " (revision " + ZARVEL_REVISION + ")\n";
}

}  // namespace

std::variant<LaunchOptions, CommandLine::Exit> CommandLine::parse(
    const std::vector<std::string>& arguments) {
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        // Returns at once, so later arguments go unchecked, while a mistake before it is reported
        // instead.
        if (arg == "--help" || arg == "-h") return Exit{0, help()};
        if (arg == "--version") return Exit{0, version()};
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (const std::optional<RunMode> mode = parse_mode(arg)) {
            // Repeating the same mode is allowed; only a different second one is refused.
            if (options.modes.any() && !options.modes.has(*mode)) {
                return mistake("--autotest, --soak and --shots exclude each other");
            }
            options.modes.add(*mode);
        } else if (arg == "--daily") {
            options.daily = true;
        } else if (arg == "--profile" || arg.starts_with("--profile=")) {
            const bool inline_value = arg.starts_with("--profile=");
            if (!inline_value && i + 1 >= arguments.size()) {
                return mistake("--profile needs phone or desktop");
            }
            // 10 is the length of "--profile=". In the two-argument form ++i consumes the value,
            // so the loop doesn't take it for a flag; the check above guarantees that it exists.
            const std::string_view name =
                inline_value ? arg.substr(10) : std::string_view(arguments[++i]);
            options.profile = parse_render_profile(name);
            if (!options.profile) {
                return mistake("--profile takes phone or desktop, not " + quoted(name));
            }
        } else if (arg == "--replay" || arg == "--verify") {
            if (i + 1 >= arguments.size())
                return mistake(std::string(arg) + " needs a replay file");
            // Both flags share one file and one switch, so if both are given the last one decides.
            options.verify = arg == "--verify";
            options.replay_file = arguments[++i];
        } else if (arg == "--seed" || arg.starts_with("--seed=")) {
            const bool inline_value = arg.starts_with("--seed=");
            if (!inline_value && i + 1 >= arguments.size()) return mistake("--seed needs a number");
            // 7 is the length of "--seed=". With nothing after the sign the text is empty, and
            // parse_seed refuses it.
            const std::string_view text =
                inline_value ? arg.substr(7) : std::string_view(arguments[++i]);
            options.seed = parse_seed(text);
            if (!options.seed) {
                return mistake("--seed takes a whole number from 0 to " +
                               std::to_string(UINT64_MAX));
            }
        } else {
            return mistake("unknown option " + quoted(arg));
        }
    }
    // Without a window there is nothing to capture.
    if (options.headless && options.modes.has(RunMode::SHOTS)) {
        return mistake("--shots takes screenshots of a window; it cannot run with --headless");
    }
    if (!options.replay_file.empty() && (options.modes.any() || options.daily)) {
        return mistake("a replay plays on its own: no --daily or scripted mode with it");
    }
    // Combining --verify with --headless is accepted.
    if (!options.replay_file.empty() && options.headless && !options.verify) {
        return mistake("--replay plays in a window; --verify checks a replay headless");
    }
    return options;
}
