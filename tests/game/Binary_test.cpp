// The real binary, as a player or a script starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

struct BinaryRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// `env` holds options of env(1), such as "-u DISPLAY".
BinaryRun run_binary(const std::string& args, const std::string& env = "") {
    TempDir data;
    const std::string command = "env " + env + " XDG_DATA_HOME='" + data.path().string() + "' '" +
                                ZARVEL_BINARY + "' " + args + " 2>&1";
    BinaryRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t read = fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST(Binary, HeadlessAutotestPlaysTheScriptAndExitsZero) {
    const BinaryRun run = run_binary("--headless --autotest --seed 3");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = lines_of(run.output);
    std::vector<std::string> events;
    int tick_lines = 0;
    for (const std::string& line : lines) {
        ASSERT_EQ(line.rfind("[autotest] ", 0), 0u) << line;
        if (line.rfind("[autotest] tick=", 0) == 0) {
            ++tick_lines;
            EXPECT_EQ(line.find("[autotest] tick=" + std::to_string(60 * tick_lines) + " state="),
                      0u)
                << line;
            EXPECT_NE(line.find(" pos=("), std::string::npos) << line;
            EXPECT_NE(line.find(" score="), std::string::npos) << line;
            EXPECT_NE(line.find(" coins="), std::string::npos) << line;
        } else {
            events.push_back(line.substr(11, line.find(' ', 11) - 11));
        }
    }
    EXPECT_GE(tick_lines, 3);
    // Tick 90 hands out three items; headless takes no screenshot; the run ends by a fall.
    const std::vector<std::string> expected_start = {"POWERUP", "POWERUP", "POWERUP"};
    ASSERT_GE(events.size(), 5u) << run.output;
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3), expected_start);
    EXPECT_EQ(events.back(), "end");
    EXPECT_EQ(events[events.size() - 2], "DIED");
    EXPECT_EQ(run.output.find("SCREENSHOT"), std::string::npos);
    // GAMEOVER lasts 90 ticks before the quit: at least one tick line shows it.
    EXPECT_NE(run.output.find("state=GAMEOVER"), std::string::npos);
}

TEST(Binary, SameSeedSameRun) {
    const BinaryRun a = run_binary("--headless --autotest --seed 11");
    const BinaryRun b = run_binary("--headless --autotest --seed 11");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.output, b.output);
}

struct BadArguments {
    const char* args;
    int status;
};

class Arguments : public ::testing::TestWithParam<BadArguments> {};

TEST_P(Arguments, BadOnesPrintTheUsageAndNeverCrash) {
    const BinaryRun run = run_binary(GetParam().args);
    EXPECT_EQ(run.status, GetParam().status) << run.output;
    EXPECT_NE(run.output.find("usage: zarvel"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Arguments,
    ::testing::Values(BadArguments{"--bogus", 2}, BadArguments{"--headless -x", 2},
                      BadArguments{"--seed", 2}, BadArguments{"--headless --seed abc", 2},
                      BadArguments{"--headless --seed -4", 2},
                      BadArguments{"--headless --seed 99999999999999999999999", 2},
                      BadArguments{"--headless --seed=", 2}, BadArguments{"''", 2},
                      BadArguments{"$(printf '\\377\\376')", 2}, BadArguments{"--help", 0}));

TEST(Binary, WithoutADisplayItSaysToUseHeadless) {
    const BinaryRun run = run_binary("", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines_of(run.output).size(), 1u) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

}  // namespace
