/*
 * Checks that opening a window on X11 with no display gives null and puts the reason in the error
 * string.
 */
#include "engine/platform/Window.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

TEST(Window, WithoutADisplayOpenReturnsNullAndSaysWhy) {
    const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    const ScopedEnv display("DISPLAY", "");
    std::string error;
    const auto window = Window::open({}, error);
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
}
