/*
 * Checks how the pictures folder is found: an absolute environment variable first, then the entry
 * in user-dirs.dirs, then Pictures under HOME. Each case describes one desktop, which the single
 * test body builds in a temporary home before it asks for the folder.
 */
#include "engine/platform/UserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Desktop {
    const char* name;
    std::optional<std::string> variable;   // XDG_PICTURES_DIR; "HOME/..." is made absolute
    std::optional<std::string> user_dirs;  // the text of ~/.config/user-dirs.dirs
    const char* found;                     // relative to HOME, or absolute
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.name;
}

class PicturesFolder : public ::testing::TestWithParam<Desktop> {};

TEST_P(PicturesFolder, FollowsTheDesktopsOwnSettings) {
    const Desktop& desktop = GetParam();
    const TempDir home;
    const ScopedEnv home_variable("HOME", home.path().string());
    const ScopedEnv config("XDG_CONFIG_HOME", "");
    // The guard must outlive the branches below and last until the folder is asked for, so it is
    // declared here and filled in there.
    std::optional<ScopedEnv> pictures;
    if (desktop.variable) {
        // The temporary home is unknown when the cases are written, so the prefix is swapped here:
        // HOME/Shots becomes the home path plus Shots.
        const std::string value = desktop.variable->rfind("HOME/", 0) == 0
                                      ? (home.path() / desktop.variable->substr(5)).string()
                                      : *desktop.variable;
        pictures.emplace("XDG_PICTURES_DIR", value);
    } else {
        // Emptied rather than left alone, so a setting of the machine running the test cannot leak
        // in.
        pictures.emplace("XDG_PICTURES_DIR", "");
    }
    if (desktop.user_dirs) {
        fs::create_directories(home.path() / ".config");
        write_text_file(home.path() / ".config/user-dirs.dirs", *desktop.user_dirs);
    }
    // Joining with an absolute right-hand path yields that path alone, so /srv/pictures is
    // compared as it stands.
    EXPECT_EQ(UserFolders::pictures(), home.path() / desktop.found);
}

INSTANTIATE_TEST_SUITE_P(
    UserFolders, PicturesFolder,
    ::testing::Values(
        Desktop{"VariableFirst", "HOME/Shots", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Shots"},
        Desktop{"RelativeVariableIsIgnored", "Shots", std::nullopt, "Pictures"},
        Desktop{"UserDirsWithHome", std::nullopt,
                "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                "Bilder"},
        Desktop{"UserDirsAbsolute", std::nullopt, "XDG_PICTURES_DIR=\"/srv/pictures\"\n",
                "/srv/pictures"},
        Desktop{"UserDirsWithoutPictures", std::nullopt, "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
                "Pictures"},
        Desktop{"UserDirsGarbled", std::nullopt,
                "XDG_PICTURES_DIR=$HOME/Bilder\nXDG_PICTURES_DIR=\"$HOME", "Pictures"},
        Desktop{"NothingSet", std::nullopt, std::nullopt, "Pictures"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
