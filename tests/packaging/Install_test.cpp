/*
 * Checks the packaging from the outside: what an install puts on disk, whether the installed
 * program still runs after its tree has moved, and what the Debian package holds. The install
 * tests share a fixture that makes a fresh install for each test, so one test may move its tree
 * without disturbing the other. The package test builds a .deb in its own temporary directory,
 * finds it there, and reads its fields and file list back through a second tool.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FileUtil.h"
#include "support/InstallBuild.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Standard error is merged into the output, so the text printed by a failing assertion also holds
// the tool's error messages.
BinaryRun run_tool(const fs::path& program, const std::vector<std::string>& arguments) {
    RunOptions options;
    options.program = program;
    options.merge_stderr = true;
    return run_binary(arguments, options);
}

// `cmake --install` of this build into a fresh prefix.
struct InstalledTree : ::testing::Test {
    // Must stay above prefix, whose initializer calls top.path(): members are initialized in the
    // order they are declared.
    TempDir top;
    fs::path prefix = top.path() / "usr";

    void SetUp() override {
        const BinaryRun run = install_build(prefix);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test looks into a
        // half-made tree.
        ASSERT_EQ(run.exit_code, 0) << run.output;
    }
};

TEST_F(InstalledTree, PutsEachFileInItsPlace) {
    for (const char* file : {
             "bin/zarvel",
             "share/zarvel/assets/fonts/Vazir.ttf",
             "share/zarvel/assets/fonts/Vazir-Bold.ttf",
             "share/applications/io.zarvel.Zarvel.desktop",
             "share/metainfo/io.zarvel.Zarvel.metainfo.xml",
             "share/icons/hicolor/scalable/apps/io.zarvel.Zarvel.svg",
             "share/icons/hicolor/256x256/apps/io.zarvel.Zarvel.png",
             "share/man/man6/zarvel.6.gz",
         }) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    const auto [width, height] =
        png_size(prefix / "share/icons/hicolor/256x256/apps/io.zarvel.Zarvel.png");
    EXPECT_EQ(width, 256u);
    EXPECT_EQ(height, 256u);
}

// The tree is moved after the install and the program lies outside the build, so
// neither the prefix nor the source path compiled in can be what it runs from.
TEST_F(InstalledTree, PlaysTheHeadlessAutotestAfterBeingMoved) {
    const fs::path moved = top.path() / "moved";
    // Both names lie in the same temporary directory, since a rename cannot cross from one
    // filesystem to another.
    fs::rename(prefix, moved);
    RunOptions options;
    options.program = moved / "bin/zarvel";
    // A value inherited from the caller's environment must not decide the result of this run.
    options.unset_env = {"ZARVEL_DATA_DIR"};
    options.merge_stderr = true;
    const BinaryRun run = run_binary({"--headless", "--autotest", "--seed", "5"}, options);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // Fatal, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "[autotest] end");
}

// The .deb names the libraries it needs as the packages that hold them.
TEST(Package, DebianPackageListsItsDependencies) {
    const TempDir out;
    const BinaryRun packed =
        run_tool(ZARVEL_CPACK_COMMAND, {"-G", "DEB", "-B", out.path().string(), "--config",
                                        std::string(ZARVEL_BUILD_DIR) + "/CPackConfig.cmake"});
    ASSERT_EQ(packed.exit_code, 0) << packed.output;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(out.path())) {
        if (entry.path().extension() == ".deb") deb = entry.path();
    }
    // The path stays empty when the directory holds no .deb, and the later commands would have
    // nothing to read.
    ASSERT_FALSE(deb.empty()) << packed.output;
    EXPECT_EQ(deb.filename().string().rfind("zarvel_", 0), 0u) << deb;

    const BinaryRun info = run_tool(ZARVEL_DPKG_DEB, {"-I", deb.string()});
    ASSERT_EQ(info.exit_code, 0) << info.output;
    std::string depends;
    for (const std::string& line : info.lines) {
        // The leading space is the indent of the tool's listing. Matching from position 0 keeps
        // out a line such as " Pre-Depends: libc6", which holds the same word further on.
        if (line.rfind(" Depends: ", 0) == 0) depends = line;
    }
    for (const char* package : {"libsdl2-2.0-0", "libbullet", "libcurl4", "libc6", "libgl1"}) {
        // A substring is enough, so "libbullet" also matches a package name with a version
        // attached. Without a Depends line the string is empty and each name fails.
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    }
    const BinaryRun contents = run_tool(ZARVEL_DPKG_DEB, {"-c", deb.string()});
    for (const char* file : {"./usr/bin/zarvel", "./usr/share/zarvel/assets/fonts/Vazir.ttf",
                             "./usr/share/applications/io.zarvel.Zarvel.desktop"}) {
        EXPECT_NE(contents.output.find(file), std::string::npos) << file;
    }
}

}  // namespace
