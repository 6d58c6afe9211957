/*
 * Runs the project's set-up script against a fake machine and checks its exit status, its messages
 * and the files it leaves. The fixture builds a temporary project tree and a directory of fake
 * commands that is searched before the system's own. A test first chooses the package list, fake
 * tools and fonts, then calls run(), which starts the script in that world. The parameterized
 * cases each break one step of the set-up, while the last test has nothing left to fetch and
 * expects silence.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/FileUtil.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The real set-up script in a copy of the project's layout, with the network tools
// (apt-get, npm) replaced by scripts that behave as a broken network would.
struct SetupScript : ::testing::Test {
    TempDir tree;
    // Built from tree, so it has to be declared after it.
    fs::path tools = tree.path() / "tools";

    SetupScript() {
        fs::create_directories(tree.path() / "scripts");
        fs::create_directories(tools);
        fs::create_directories(tree.path() / "tmp");
        fs::copy_file(fs::path(ZARVEL_SOURCE_ROOT) / "scripts/setup.sh",
                      tree.path() / "scripts/setup.sh");
        // The default list; a parameterized case writes its own before run().
        packages("bash\n");
        // Not root: the script asks sudo, which here just runs the command.
        tool("sudo", "exec \"$@\"");
    }

    void packages(const std::string& list) {
        write_text_file(tree.path() / "scripts/debian-packages.txt", list);
    }
    // Writes an executable shell script under the given name. The script under test finds it
    // through PATH, so the fake must exist before run() is called.
    void tool(const std::string& name, const std::string& body) {
        const fs::path path = tools / name;
        write_text_file(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
    }
    // The contents are mere placeholder text: the test that uses them relies on the two files
    // being present, not on their being real fonts.
    void fonts_present() {
        fs::create_directories(tree.path() / "assets/fonts");
        write_text_file(tree.path() / "assets/fonts/Vazir.ttf", "regular");
        write_text_file(tree.path() / "assets/fonts/Vazir-Bold.ttf", "bold");
    }

    BinaryRun run() {
        RunOptions options;
        options.program = "/bin/bash";
        // The fakes come first and hide the real apt-get, npm and sudo, while bash's ordinary
        // helpers are still found in the system directories. The timeout of 1 keeps the cases
        // whose tool sleeps for 30 seconds short, and TMPDIR lies inside the tree so that a test
        // can list what was left there.
        options.set_env = {{"PATH", tools.string() + ":/usr/bin:/bin"},
                           {"ZARVEL_SETUP_TIMEOUT", "1"},
                           {"TMPDIR", (tree.path() / "tmp").string()}};
        return run_binary({(tree.path() / "scripts/setup.sh").string()}, options);
    }
};

struct BrokenNetwork {
    const char* name;
    const char* packages;  // the list the script installs
    const char* apt_get;   // the body of the fake apt-get
    const char* npm;       // the body of the fake npm
    // Has to match at the very start of standard error, whereas by_hand may stand anywhere in it.
    const char* failure;   // how the one line starts
    const char* by_hand;   // what it tells the user to run
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BrokenNetwork& network, std::ostream* out) {
    *out << network.name;
}

class SetupOnABrokenNetwork : public SetupScript,
                              public ::testing::WithParamInterface<BrokenNetwork> {};

TEST_P(SetupOnABrokenNetwork, StopsWithOneLineSayingWhatToRunByHand) {
    const BrokenNetwork& network = GetParam();
    packages(network.packages);
    tool("apt-get", network.apt_get);
    tool("npm", network.npm);
    const BinaryRun result = run();
    EXPECT_NE(result.exit_code, 0);
    EXPECT_EQ(result.errors.find(network.failure), 0u) << result.errors;
    EXPECT_NE(result.errors.find(network.by_hand), std::string::npos) << result.errors;
    // The first newline must also be the last character: "ab\n" has size 3 and its newline at 2,
    // while a second line would put the first newline earlier.
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
    // A failed set-up must not leave a font behind that a later run could take for a finished one.
    EXPECT_FALSE(fs::exists(tree.path() / "assets/fonts/Vazir.ttf"));
}

// In MirrorNeverAnswers only the missing package is named in the advice, although bash is listed
// too. The fake apt-get of PackageDownloadFails succeeds for update and exits with 100 for
// anything else, so the failure falls on the install step. The cases that list only bash expect
// the error to come from the npm step. In ArchiveWithoutFonts the shell loop leaves the last
// argument in "last"; the fake npm enters that directory and packs an empty package folder there,
// so the download works but the font is absent.
INSTANTIATE_TEST_SUITE_P(
    Setup, SetupOnABrokenNetwork,
    ::testing::Values(
        BrokenNetwork{"MirrorNeverAnswers", "bash\nzarvel-missing-package\n", "sleep 30", "exit 0",
                      "setup: apt-get update failed (no answer within 1 s",
                      "sudo apt-get install zarvel-missing-package"},
        BrokenNetwork{"PackageDownloadFails", "zarvel-missing-package\n",
                      "[ \"$1\" = update ] || exit 100", "exit 0",
                      "setup: installing the Debian packages zarvel-missing-package failed "
                      "(exit status 100",
                      "sudo apt-get update && sudo apt-get install zarvel-missing-package"},
        BrokenNetwork{"RegistryNeverAnswers", "bash\n", "exit 1", "sleep 30",
                      "setup: fetching the npm package vazirmatn failed (no answer within 1 s",
                      "npm pack vazirmatn && tar xzf vazirmatn-*.tgz"},
        BrokenNetwork{"RegistryRefuses", "bash\n", "exit 1", "echo 'ECONNREFUSED' >&2; exit 1",
                      "setup: fetching the npm package vazirmatn failed (exit status 1",
                      "cp package/fonts/ttf/Vazirmatn-Bold.ttf assets/fonts/Vazir-Bold.ttf"},
        BrokenNetwork{"ArchiveWithoutFonts", "bash\n", "exit 1",
                      "for last; do :; done; cd \"$last\" && mkdir -p package && tar czf "
                      "vazirmatn-1.tgz package",
                      "setup: the npm package vazirmatn has no fonts/ttf/Vazirmatn-Regular.ttf",
                      "npm pack vazirmatn"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SetupScript, WithEverythingInPlaceItTouchesNoNetwork) {
    fonts_present();
    // Either fake would both print a line and fail, so a call to it shows up in the checks on the
    // output or the exit status.
    tool("apt-get", "echo apt-get was called >&2; exit 1");
    tool("npm", "echo npm was called >&2; exit 1");
    const BinaryRun result = run();
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(result.output + result.errors, "");
    EXPECT_EQ(list_directory(tree.path() / "tmp"), "") << "no log left behind";
}

}  // namespace
