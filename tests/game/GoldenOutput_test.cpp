// The printed lines of the scripted modes, byte for byte, against captures kept in
// tests/fixtures/golden/. A change that moves any of them shows here; when the change
// is meant, scripts/capture-golden.sh writes the captures afresh. The one figure that
// may differ is the soak's heap in MiB, by its last digit: it rounds a byte count that
// moves by a few hundred bytes with the length of the data directory's path and the
// environment, and a total near a twentieth flips the digit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "support/FileUtil.h"
#include "support/RunBinary.h"

namespace {

using GoldenCase = std::tuple<std::string, int>;  // mode, seed

std::filesystem::path golden_file(const std::string& mode, int seed) {
    const std::string number = (seed < 10 ? "0" : "") + std::to_string(seed);
    return std::filesystem::path(ZARVEL_TEST_FIXTURES) / "golden" / mode /
           ("seed_" + number + ".txt");
}

constexpr std::string_view HEAP_FIELD = "mem_mb=";

// The heap figure of a line, and where it stands; none for other lines.
std::optional<std::pair<std::size_t, std::size_t>> heap_field(const std::string& line) {
    const std::size_t at = line.find(HEAP_FIELD);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + HEAP_FIELD.size();
    return std::pair{from, line.find(' ', from) - from};
}

// `printed` with each heap figure that lies within a tenth of the captured one replaced
// by the captured text, so that everything else still compares byte for byte.
std::string within_a_tenth_of(const std::string& printed, const std::string& captured) {
    std::istringstream printed_lines(printed), captured_lines(captured);
    std::string result, line, expected;
    while (std::getline(printed_lines, line)) {
        if (std::getline(captured_lines, expected)) {
            const auto got = heap_field(line), want = heap_field(expected);
            if (got && want && line.substr(0, got->first) == expected.substr(0, want->first)) {
                const std::string got_text = line.substr(got->first, got->second);
                const std::string want_text = expected.substr(want->first, want->second);
                if (std::abs(std::stod(got_text) - std::stod(want_text)) < 0.15)
                    line.replace(got->first, got->second, want_text);
            }
        }
        result += line + "\n";
    }
    return result;
}

class GoldenOutput : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenOutput, HeadlessRunPrintsTheCapturedLines) {
    const auto& [mode, seed] = GetParam();
    const std::filesystem::path expected_path = golden_file(mode, seed);
    ASSERT_TRUE(std::filesystem::exists(expected_path)) << expected_path;
    // A fresh data directory, as the captures had: no high score, no skin bought.
    const BinaryRun run = run_binary({"--headless", "--seed", std::to_string(seed), "--" + mode});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::string captured = read_text_file(expected_path);
    EXPECT_EQ(within_a_tenth_of(run.output, captured), captured);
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
