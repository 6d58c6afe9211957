/*
 * Starts the real game binary with different arguments and environments and checks how it ends.
 * Each Launch in the table at the end describes one start: what to pass, which exit status to
 * expect and which function inspects the result. The single parameterized test turns a Launch into
 * RunOptions, times the run, compares the status and hands output and time to that function. A new
 * case therefore needs only a table entry, plus a check function if none of the existing ones
 * fits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/RunBinary.h"

namespace {

// One way of starting the real binary, and what must come of it.
struct Launch {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> set_env = {};
    std::vector<std::string> unset_env = {};
    std::optional<double> interrupt_after = {};
    // Success is the default, so only the cases that expect a failure set it.
    int exit_code = 0;
    // Checks the run's merged output and its wall time in seconds.
    std::function<void(const BinaryRun&, double)> check = {};
};

// GoogleTest finds this overload by argument type and uses it to describe the parameter; without
// it, a failure would show the struct as raw bytes.
void PrintTo(const Launch& launch, std::ostream* out) {
    *out << launch.name;
}

class CommandLine : public ::testing::TestWithParam<Launch> {};

TEST_P(CommandLine, Behaves) {
    const Launch& launch = GetParam();
    RunOptions options;
    options.set_env = launch.set_env;
    options.unset_env = launch.unset_env;
    options.interrupt_after = launch.interrupt_after;
    // Errors and usage text may go to either stream; merged, the checks can count and search all
    // lines in one place.
    options.merge_stderr = true;
    const auto start = std::chrono::steady_clock::now();
    const BinaryRun run = run_binary(launch.arguments, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Not an ASSERT, so the check still runs after a wrong status and its messages help to explain
    // it.
    EXPECT_EQ(run.exit_code, launch.exit_code) << run.output;
    if (launch.check) launch.check(run, seconds);
}

// With all three unset, SDL is pointed at no display and no particular video driver.
const std::vector<std::string> NO_DISPLAY = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

void prints_the_usage(const BinaryRun& run, double) {
    EXPECT_NE(run.output.find("usage: zarvel"), std::string::npos) << run.output;
}

// Every flag on a line of its own, after the usage line.
void lists_every_flag(const BinaryRun& run, double) {
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front().rfind("usage: zarvel", 0), 0u);
    for (const char* flag : {"--help", "--version", "--headless", "--fullscreen", "--seed N",
                             "--autotest", "--soak", "--shots", "--profile P"}) {
        int lines = 0;
        for (const std::string& line : run.lines) {
            // The two-space indent tells a flag's own line from the usage line, which may mention
            // the same flag. A missing flag gives 0 and a doubled one 2. A flag named in the
            // indented description of another also counts, so help texts must not refer to each
            // other's flags in the spelling listed above.
            if (line.rfind("  ", 0) == 0 && line.find(flag) != std::string::npos) ++lines;
        }
        EXPECT_EQ(lines, 1) << flag << " in\n" << run.output;
    }
}

void names_the_version(const BinaryRun& run, double) {
    ASSERT_EQ(run.lines.size(), 1u) << run.output;
    // The version macro is a string literal joined into the pattern. The revision part is
    // optional, with at least seven hex digits, as in " (revision 1a2b3c4-dirty)". regex_match
    // must cover the whole line, so extra text after it fails.
    const std::regex shape("Zarvel " ZARVEL_VERSION "( \\(revision [0-9a-f]{7,}(-dirty)?\\))?");
    EXPECT_TRUE(std::regex_match(run.lines.front(), shape)) << run.lines.front();
}

void plays_the_autotest(const BinaryRun& run, double) {
    ASSERT_FALSE(run.lines.empty());
    // The closing line has to be the very last one, so a run that stops early or prints something
    // afterwards fails.
    EXPECT_EQ(run.lines.back(), "[autotest] end");
}

// The first line says what runs, the last how long it ran: about one tick and one
// frame per 1/60 s of its own clock, not as fast as the processor goes.
void runs_at_real_time(const BinaryRun& run, double) {
    ASSERT_GE(run.lines.size(), 2u) << run.output;
    EXPECT_NE(run.lines.front().find("normal game at real time"), std::string::npos)
        << run.lines.front();
    unsigned long long ticks = 0, frames = 0;
    double seconds = 0.0;
    // sscanf returns how many values it stored, so 3 means that ticks, frames and seconds were all
    // read and may be used below.
    ASSERT_EQ(std::sscanf(run.lines.back().c_str(),
                          "zarvel: stopped after %llu ticks and %llu frames in %lf s", &ticks,
                          &frames, &seconds),
              3)
        << run.lines.back();
    // Keeps the divisions below away from zero and from runs too short to give a steady rate.
    ASSERT_GT(seconds, 0.5) << run.output;
    // 90 ticks in 1.5 s give 60; anything from 50 to 70 passes. Frames have only an upper limit,
    // since a busy machine may draw fewer, while a loop that does not wait would go far beyond 70.
    EXPECT_NEAR(static_cast<double>(ticks) / seconds, 60.0, 10.0) << run.lines.back();
    EXPECT_LE(static_cast<double>(frames) / seconds, 70.0) << run.lines.back();
}

// One line, naming the display, well within the 2 s a player would wait.
void names_the_dead_display(const BinaryRun& run, double seconds) {
    EXPECT_EQ(run.lines.size(), 1u) << run.output;
    // The same display number, in quotes, that the table puts into DISPLAY for the cases using
    // this check.
    EXPECT_NE(run.output.find("\":9876\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
    EXPECT_LT(seconds, 2.0);
}

void says_to_use_headless(const BinaryRun& run, double) {
    EXPECT_EQ(run.lines.size(), 1u) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

// The expected statuses form three groups: 0 for a run that ends normally, including the one that
// is interrupted, 2 for a command line that is refused with the usage text, and 1 when no window
// can be opened. Designated initializers must keep the order of Launch's fields. An empty
// SDL_VIDEODRIVER is a case apart from an unset one, as the variable then still exists. The
// closing lambda names each test after its entry.
INSTANTIATE_TEST_SUITE_P(
    Binary, CommandLine,
    ::testing::Values(
        Launch{.name = "HelpListsEveryFlag", .arguments = {"--help"}, .check = lists_every_flag},
        Launch{
            .name = "VersionNamesTheGame", .arguments = {"--version"}, .check = names_the_version},
        Launch{.name = "FullscreenIsAccepted",
               .arguments = {"--fullscreen", "--headless", "--autotest"},
               .check = plays_the_autotest},
        Launch{.name = "HeadlessAlonePlaysAtRealTime",
               .arguments = {"--headless"},
               .interrupt_after = 1.5,
               .check = runs_at_real_time},
        Launch{.name = "PhoneProfileIsAccepted",
               .arguments = {"--profile", "phone", "--headless", "--autotest"},
               .check = plays_the_autotest},
        Launch{.name = "DesktopProfileInline",
               .arguments = {"--profile=desktop", "--headless", "--autotest"},
               .check = plays_the_autotest},
        Launch{.name = "UnknownProfile",
               .arguments = {"--profile", "tablet", "--headless", "--autotest"},
               .exit_code = 2,
               .check = prints_the_usage},
        Launch{.name = "ProfileWithoutAName",
               .arguments = {"--headless", "--profile"},
               .exit_code = 2,
               .check = prints_the_usage},
        Launch{.name = "UnknownFlag",
               .arguments = {"--bogus"},
               .exit_code = 2,
               .check = prints_the_usage},
        Launch{.name = "AutotestAndSoak",
               .arguments = {"--autotest", "--soak"},
               .exit_code = 2,
               .check = prints_the_usage},
        Launch{.name = "SoakAndShots",
               .arguments = {"--headless", "--soak", "--shots"},
               .exit_code = 2,
               .check = prints_the_usage},
        Launch{.name = "ShotsWithoutAWindow",
               .arguments = {"--headless", "--shots"},
               .exit_code = 2,
               .check = prints_the_usage},
        Launch{.name = "HeadlessAutotestAndShots",
               .arguments = {"--headless", "--autotest", "--shots"},
               .exit_code = 2,
               .check = prints_the_usage},
        Launch{.name = "DeadDisplay",
               .arguments = {},
               .set_env = {{"DISPLAY", ":9876"}},
               .unset_env = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
               .exit_code = 1,
               .check = names_the_dead_display},
        Launch{.name = "EmptyVideoDriverTriesNoOther",
               .arguments = {},
               .set_env = {{"DISPLAY", ":9876"}, {"SDL_VIDEODRIVER", ""}},
               .unset_env = {"WAYLAND_DISPLAY"},
               .exit_code = 1,
               .check = names_the_dead_display},
        Launch{.name = "NoDisplay",
               .arguments = {},
               .unset_env = NO_DISPLAY,
               .exit_code = 1,
               .check = says_to_use_headless}),
    [](const auto& info) { return info.param.name; });

}  // namespace
