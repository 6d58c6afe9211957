/*
 * Checks where an application's data folder is placed and how it is made: under an absolute
 * XDG_DATA_HOME, else under .local/share in HOME. Each test points those variables at a temporary
 * directory, then compares locate(), which names the path, with ensure(), which creates it.
 */
#include "engine/platform/DataDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempDir.h"

namespace {

// Keeps only the permission bits, so a directory's 040700 becomes 0700. A path that cannot be read
// gives 0, which fails the comparison with 0700.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

}  // namespace

TEST(DataDir, UsesAnAbsoluteXdgDataHome) {
    TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "a" / "b").string());
    EXPECT_EQ(DataDir::locate("zarvel"), dir.path() / "a" / "b" / "zarvel");
    const auto made = DataDir::ensure("zarvel");
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, dir.path() / "a" / "b" / "zarvel");
    // Neither a nor b exists beforehand, so the parents made on the way must be as private as the
    // folder itself.
    for (const auto& created : {dir.path() / "a", dir.path() / "a" / "b", *made}) {
        EXPECT_EQ(mode_of(created), 0700u) << created;
    }
    EXPECT_TRUE(DataDir::ensure("zarvel")) << "an existing directory is fine";
}

TEST(DataDir, FallsBackToTheHomeDirectory) {
    TempDir dir;
    ScopedEnv home("HOME", dir.path().string());
    for (const char* xdg : {"", "relative/path"}) {
        ScopedEnv unset("XDG_DATA_HOME", xdg);
        EXPECT_EQ(DataDir::locate("zarvel"), dir.path() / ".local" / "share" / "zarvel") << xdg;
    }
    // The loop's guard objects are gone by now, so the variable is emptied again for ensure().
    ScopedEnv unset("XDG_DATA_HOME", "");
    ASSERT_TRUE(DataDir::ensure("zarvel"));
    EXPECT_EQ(mode_of(dir.path() / ".local" / "share" / "zarvel"), 0700u);
}

TEST(DataDir, RefusesNamesThatAreNotOneFolder) {
    for (const char* name : {"", ".", "..", "a/b", "../x"}) {
        EXPECT_TRUE(DataDir::locate(name).empty()) << name;
        EXPECT_FALSE(DataDir::ensure(name)) << name;
    }
}

TEST(DataDir, FailsWhenAFileStandsInTheWay) {
    TempDir dir;
    {
        std::FILE* f = std::fopen((dir.path() / "zarvel").c_str(), "w");
        std::fclose(f);
    }
    ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
    EXPECT_FALSE(DataDir::ensure("zarvel"));
}
