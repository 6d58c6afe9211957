#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/RenderProfile.h"
#include "game/RunModes.h"

// What the player asked for on the command line.
struct LaunchOptions {
    bool headless = false;
    bool fullscreen = false;
    std::optional<std::uint64_t> seed;
    // At most one: the scripted modes exclude each other.
    RunModes modes;
    // Runs on the day's daily track.
    bool daily = false;
    // The look asked for; none: the platform's.
    std::optional<RenderProfile> profile;
    // A recorded run to watch in the window, or with `verify` to re-simulate and check.
    std::string replay_file;
    bool verify = false;
};

// The program's flags. Parsing prints nothing: it gives the options to launch with, or
// the text to print and the status to exit with (--help, --version, a mistake).
class CommandLine {
public:
    struct Exit {
        int status = 0;
        // Printed on standard output when the status is 0, else on standard error.
        std::string text;
    };

    // --help gives the usage line and one line for each flag; --version the game's
    // name and version, and the source revision when the build knew it.
    static std::variant<LaunchOptions, Exit> parse(const std::vector<std::string>& arguments);
};
