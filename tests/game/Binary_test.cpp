// The real binary, as a player or a script starts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/RunBinary.h"

namespace {

// Every run gets a fresh data directory; standard error joins standard output.
BinaryRun run_game(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& unset_env = {}) {
    RunOptions options;
    options.unset_env = unset_env;
    options.merge_stderr = true;
    return run_binary(arguments, options);
}

TEST(Binary, HeadlessAutotestPlaysTheScriptAndExitsZero) {
    const BinaryRun run = run_game({"--headless", "--autotest", "--seed", "3"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::vector<std::string> events;
    int tick_lines = 0;
    for (const std::string& line : run.lines) {
        // Each line must carry this prefix of 11 characters, which the substr below relies on. As
        // standard error is joined in, a stray warning fails the test as well.
        ASSERT_EQ(line.rfind("[autotest] ", 0), 0u) << line;
        if (line.rfind("[autotest] tick=", 0) == 0) {
            ++tick_lines;
            // The n-th tick line must read 60 × n, so 60, 120, 180 and on: a skipped, repeated or
            // misplaced line fails.
            EXPECT_EQ(line.find("[autotest] tick=" + std::to_string(60 * tick_lines) + " state="),
                      0u)
                << line;
            EXPECT_NE(line.find(" pos=("), std::string::npos) << line;
            EXPECT_NE(line.find(" score="), std::string::npos) << line;
            EXPECT_NE(line.find(" coins="), std::string::npos) << line;
        } else {
            // Takes the word after the prefix: "[autotest] DIED ..." gives "DIED". When no space
            // follows, find returns npos, the length stays huge after the subtraction, and substr
            // takes the rest of the line.
            events.push_back(line.substr(11, line.find(' ', 11) - 11));
        }
    }
    EXPECT_GE(tick_lines, 3);
    // Tick 90 hands out three items; headless takes no screenshot; the run ends by a fall.
    const std::vector<std::string> expected_start = {"POWERUP", "POWERUP", "POWERUP"};
    // Three power-ups, the death and the end make five. It is asserted because the iterator range
    // and the index from the back need that many.
    ASSERT_GE(events.size(), 5u) << run.output;
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3), expected_start);
    EXPECT_EQ(events.back(), "end");
    EXPECT_EQ(events[events.size() - 2], "DIED");
    EXPECT_EQ(run.output.find("SCREENSHOT"), std::string::npos);
    // GAMEOVER lasts 90 ticks before the quit: at least one tick line shows it.
    EXPECT_NE(run.output.find("state=GAMEOVER"), std::string::npos);
}

TEST(Binary, SameSeedSameRun) {
    const BinaryRun a = run_game({"--headless", "--autotest", "--seed", "11"});
    const BinaryRun b = run_game({"--headless", "--autotest", "--seed", "11"});
    EXPECT_EQ(a.exit_code, 0);
    // The whole output is compared, so the positions, scores and coins in the tick lines must
    // agree, not just the ending.
    EXPECT_EQ(a.output, b.output);
}

struct BadArguments : NamedCase<BadArguments> {
    std::vector<std::string> args;
    // Bad arguments end with 2 and a request for help with 0, though both print the usage.
    int exit_code;
};

class Arguments : public ::testing::TestWithParam<BadArguments> {};

TEST_P(Arguments, BadOnesPrintTheUsageAndNeverCrash) {
    const BinaryRun run = run_game(GetParam().args);
    EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.output;
    EXPECT_NE(run.output.find("usage: zarvel"), std::string::npos) << run.output;
}

// The long seed has 23 digits, while the largest 64-bit number has 20. The "--seed=" row has the
// flag with nothing after the sign, unlike "--seed" as the last argument. The bytes \377 and \376
// never occur in UTF-8 text.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Arguments,
    ::testing::Values(BadArguments{"AnUnknownFlag", {"--bogus"}, 2},
                      BadArguments{"AShortUnknownFlag", {"--headless", "-x"}, 2},
                      BadArguments{"ASeedWithoutANumber", {"--seed"}, 2},
                      BadArguments{"ASeedOfLetters", {"--headless", "--seed", "abc"}, 2},
                      BadArguments{"ANegativeSeed", {"--headless", "--seed", "-4"}, 2},
                      BadArguments{"ASeedPastSixtyFourBits",
                                   {"--headless", "--seed", "99999999999999999999999"},
                                   2},
                      BadArguments{"AnEmptyInlineSeed", {"--headless", "--seed="}, 2},
                      BadArguments{"AnEmptyArgument", {""}, 2},
                      BadArguments{"BytesThatAreNoText", {"\377\376"}, 2},
                      BadArguments{"HelpExitsZero", {"--help"}, 0}),
    CaseName());

}  // namespace
