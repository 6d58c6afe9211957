/*
 * Checks that a screenshot's file name is built from the moment it was taken, and that a number
 * starting at 2 is added while the folder already holds a file of that name.
 */
#include "app/WindowShortcuts.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {

// 2026-03-21 14:05:09 in the local time zone.
std::time_t moment() {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 21;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    // A negative value makes mktime work out for itself whether daylight saving applies, so the
    // time stays 14:05:09 in the zone the test runs in.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST(WindowShortcuts, ScreenshotsAreNamedByTheMomentAndNeverOverwrite) {
    const TempDir pictures;
    const auto first = WindowShortcuts::screenshot_path(pictures.path(), moment());
    EXPECT_EQ(first, pictures.path() / "zarvel-20260321-140509.png");
    write_text_file(first, "taken");
    const auto second = WindowShortcuts::screenshot_path(pictures.path(), moment());
    EXPECT_EQ(second, pictures.path() / "zarvel-20260321-140509-2.png");
    write_text_file(second, "taken");
    EXPECT_EQ(WindowShortcuts::screenshot_path(pictures.path(), moment()),
              pictures.path() / "zarvel-20260321-140509-3.png");
}

}  // namespace
