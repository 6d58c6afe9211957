/*
 * Checks how the folder holding the game's data is chosen and where output files go. The table of
 * places is run against a folder tree built afresh for each case, with the environment variable,
 * the program's folder and the source folder fed in through a Search, so the real machine's layout
 * plays no part. The output folder tests instead set the asset root and XDG_DATA_HOME for their
 * own duration and look at what is left on the disk.
 */
#include "engine/assets/AssetRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A made-up machine: an installed prefix, a source tree with a build in it, and a
// folder outside both. Paths in the cases are relative to the machine's top.
struct Machine {
    TempDir top;
    Machine() {
        for (const char* folder :
             {"prefix/bin", "prefix/share/zarvel", "src/build/tests", "elsewhere/bin", "data"}) {
            fs::create_directories(top.path() / folder);
        }
        // The link gives the build folder a second name, so build-link/tests and src/build/tests
        // are one place that a plain comparison of path text would take for two.
        fs::create_directory_symlink(top.path() / "src/build", top.path() / "build-link");
    }
};

struct Place {
    const char* name;
    std::optional<std::string> variable;  // ZARVEL_DATA_DIR, when set
    const char* executable_folder;
    const char* source_folder;  // the build folder is always src/build
    const char* found;          // empty: nothing applies
};

// gtest finds this by argument-dependent lookup and prints a failing case by its name instead of
// as raw bytes.
void PrintTo(const Place& place, std::ostream* out) {
    *out << place.name;
}

class Locate : public ::testing::TestWithParam<Place> {};

TEST_P(Locate, FindsTheRootInOrder) {
    const Machine machine;
    const Place& place = GetParam();
    const fs::path top = machine.top.path();
    AssetRoot::Search search;
    if (place.variable) {
        // An empty variable has to stay empty: joined to the top it would name the machine's top
        // folder and count as a real setting.
        search.data_dir_variable = place.variable->empty() ? "" : (top / *place.variable).string();
    }
    search.executable_folder = top / place.executable_folder;
    search.build_folder = top / "src/build";
    search.source_folder = top / place.source_folder;
    const fs::path found = AssetRoot::locate(search, "zarvel");
    if (std::string(place.found).empty()) {
        EXPECT_EQ(found, fs::path());
    } else {
        // weakly_canonical resolves links but accepts parts that do not exist, which the
        // data/not-yet case needs.
        EXPECT_EQ(fs::weakly_canonical(found), fs::weakly_canonical(top / place.found));
        EXPECT_TRUE(found.is_absolute());
    }
}

INSTANTIATE_TEST_SUITE_P(
    AssetRoot, Locate,
    ::testing::Values(
        Place{"VariableWinsOverEverything", "data", "prefix/bin", "src", "data"},
        Place{"VariableNeedNotExistYet", "data/not-yet", "prefix/bin", "src", "data/not-yet"},
        Place{"EmptyVariableIsIgnored", "", "prefix/bin", "src", "prefix/share/zarvel"},
        Place{"InstalledBesideTheProgram", std::nullopt, "prefix/bin", "src",
              "prefix/share/zarvel"},
        Place{"BuildFolderUsesItsSourceTree", std::nullopt, "src/build", "src", "src"},
        Place{"TestsBelowTheBuildFolderToo", std::nullopt, "src/build/tests", "src", "src"},
        Place{"BuildFolderReachedThroughALink", std::nullopt, "build-link/tests", "src", "src"},
        Place{"ProgramCopiedOutOfItsBuild", std::nullopt, "elsewhere/bin", "src", ""},
        Place{"SourceTreeMovedAway", std::nullopt, "src/build", "src-gone", ""}),
    [](const auto& info) { return info.param.name; });

TEST(AssetRoot, RelativeVariableIsTakenFromTheCurrentFolder) {
    AssetRoot::Search search;
    search.data_dir_variable = "some/data";
    EXPECT_EQ(AssetRoot::locate(search, "zarvel"), fs::current_path() / "some/data");
}

struct OutputFolder : ::testing::Test {
    // Members are initialised in the order they are declared, so home must stay above data_home,
    // whose value is made from its path.
    TempDir home;
    ScopedEnv data_home{"XDG_DATA_HOME", (home.path() / "share").string()};
};

TEST_F(OutputFolder, IsTheRootWhenFilesCanBeMadeThere) {
    const TempDir root;
    const ScopedAssetRoot scoped(root.path());
    EXPECT_EQ(AssetRoot::output_folder("zarvel"), root.path());
    EXPECT_TRUE(fs::is_empty(root.path())) << "the probe leaves nothing behind";
}

TEST_F(OutputFolder, IsTheUserDataFolderWhenTheRootTakesNoFiles) {
    // Not even root can create files in /proc; a missing root takes none either.
    for (const fs::path& root : {fs::path("/proc"), home.path() / "missing"}) {
        const ScopedAssetRoot scoped(root);
        EXPECT_EQ(AssetRoot::output_folder("zarvel"), home.path() / "share/zarvel") << root;
        // The fixture only names this folder, so the call itself must have made it; on the second
        // root it is already there and must be accepted.
        EXPECT_TRUE(fs::is_directory(home.path() / "share/zarvel"));
    }
}

TEST_F(OutputFolder, IsEmptyWhenNothingCanBeWritten) {
    const ScopedAssetRoot scoped("/proc");
    // Takes the place of the fixture's data folder, so that neither the root nor the fallback can
    // take a file.
    const ScopedEnv unwritable("XDG_DATA_HOME", "/proc/zarvel-data");
    EXPECT_EQ(AssetRoot::output_folder("zarvel"), fs::path());
}

}  // namespace
