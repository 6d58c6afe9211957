// The printed lines of the scripted modes, byte for byte, against captures kept in
// tests/fixtures/golden/. A change that moves any of them shows here; when the change
// is meant, scripts/capture-golden.sh writes the captures afresh. The one measured
// figure, the soak's mem_mb, is read off the allocator: threads that allocate at a
// moment the machine's load decides move it by a few kilobytes, so it is compared
// within a margin and every other byte exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "support/FileUtil.h"
#include "support/RunBinary.h"

namespace {

using GoldenCase = std::tuple<std::string, int>;  // mode, seed

std::filesystem::path golden_file(const std::string& mode, int seed) {
    const std::string number = (seed < 10 ? "0" : "") + std::to_string(seed);
    return std::filesystem::path(ZARVEL_TEST_FIXTURES) / "golden" / mode /
           ("seed_" + number + ".txt");
}

constexpr std::string_view MEMORY_FIELD = "mem_mb=";
constexpr double MEMORY_MARGIN_MB = 0.5;

// The text with every memory figure replaced by "*", and the figures in order.
struct MaskedOutput {
    std::string text;
    std::vector<double> memory_mb;
};

MaskedOutput mask_memory(const std::string& output) {
    MaskedOutput masked;
    std::size_t from = 0;
    for (std::size_t at = output.find(MEMORY_FIELD); at != std::string::npos;
         at = output.find(MEMORY_FIELD, from)) {
        const std::size_t number = at + MEMORY_FIELD.size();
        char* end = nullptr;
        masked.memory_mb.push_back(std::strtod(output.c_str() + number, &end));
        masked.text.append(output, from, number - from).append("*");
        from = static_cast<std::size_t>(end - output.c_str());
    }
    masked.text.append(output, from);
    return masked;
}

class GoldenOutput : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenOutput, HeadlessRunPrintsTheCapturedLines) {
    const auto& [mode, seed] = GetParam();
    const std::filesystem::path expected_path = golden_file(mode, seed);
    ASSERT_TRUE(std::filesystem::exists(expected_path)) << expected_path;
    // A fresh data directory, as the captures had: no high score, no skin bought.
    const BinaryRun run = run_binary({"--headless", "--seed", std::to_string(seed), "--" + mode});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const MaskedOutput expected = mask_memory(read_text_file(expected_path));
    const MaskedOutput actual = mask_memory(run.output);
    EXPECT_EQ(actual.text, expected.text);
    ASSERT_EQ(actual.memory_mb.size(), expected.memory_mb.size());
    for (std::size_t i = 0; i < actual.memory_mb.size(); ++i) {
        EXPECT_NEAR(actual.memory_mb[i], expected.memory_mb[i], MEMORY_MARGIN_MB)
            << "memory figure " << i + 1;
    }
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
