// The printed lines of the scripted modes, byte for byte, against captures kept in
// tests/fixtures/golden/. A change that moves any of them shows here; when the change
// is meant, scripts/capture-golden.sh writes the captures afresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "support/FileUtil.h"
#include "support/RunBinary.h"

namespace {

using GoldenCase = std::tuple<std::string, int>;  // mode, seed

std::filesystem::path golden_file(const std::string& mode, int seed) {
    const std::string number = (seed < 10 ? "0" : "") + std::to_string(seed);
    return std::filesystem::path(ZARVEL_TEST_FIXTURES) / "golden" / mode /
           ("seed_" + number + ".txt");
}

class GoldenOutput : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenOutput, HeadlessRunPrintsTheCapturedLines) {
    const auto& [mode, seed] = GetParam();
    const std::filesystem::path expected_path = golden_file(mode, seed);
    ASSERT_TRUE(std::filesystem::exists(expected_path)) << expected_path;
    // A fresh data directory, as the captures had: no high score, no skin bought.
    const BinaryRun run = run_binary({"--headless", "--seed", std::to_string(seed), "--" + mode});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, read_text_file(expected_path));
}

INSTANTIATE_TEST_SUITE_P(ScriptedModes, GoldenOutput,
                         ::testing::Combine(::testing::Values("autotest", "soak"),
                                            ::testing::Range(1, 21)),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             std::string mode = std::get<0>(info.param);
                             mode[0] = static_cast<char>(mode[0] - 'a' + 'A');
                             return mode + "_Seed" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
