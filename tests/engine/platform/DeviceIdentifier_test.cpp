/*
 * Checks that an identifier is read from a file with its line break trimmed, and that a missing or
 * blank file gives a new random one on each call.
 */
#include "engine/platform/DeviceIdentifier.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "support/TempDir.h"

namespace {
// regex_match must cover the whole string, so a 33rd character or a stray line break fails.
bool is_random_id(const std::string& id) {
    return std::regex_match(id, std::regex("[0-9a-f]{32}"));
}
}  // namespace

TEST(DeviceIdentifier, ReadsTheMachineIdWithoutItsLineBreak) {
    TempDir dir;
    const auto path = dir.path() / "machine-id";
    std::ofstream(path) << "0123456789abcdef0123456789abcdef\n";
    EXPECT_EQ(DeviceIdentifier::read(path), "0123456789abcdef0123456789abcdef");
}

TEST(DeviceIdentifier, FallsBackToAFreshRandomIdWhenThereIsNone) {
    TempDir dir;
    // Spaces and a line break alone count as no identifier.
    std::ofstream(dir.path() / "empty") << "  \n";
    for (const auto& path : {dir.path() / "missing", dir.path() / "empty"}) {
        const std::string first = DeviceIdentifier::read(path);
        const std::string second = DeviceIdentifier::read(path);
        EXPECT_TRUE(is_random_id(first)) << first;
        EXPECT_NE(first, second) << "the fallback is stored nowhere";
    }
}
