// The save file when reading it fails the way disks and kernels fail: a read that
// went wrong is not a missing file, so nothing the player has is written over. The
// program runs under IoFaultShim, which makes the chosen open or read call fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "engine/platform/ConfigFile.h"
#include "engine/platform/CredentialStore.h"
#include "faults/IoFaults.h"
#include "services/Global.h"
#include "services/ServerManager.h"
#include "support/FileUtil.h"
#include "support/OnlineHarness.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace {

// This has the shape of any fresh device id, 32 lowercase hex digits, so only a comparison with
// this very value tells the stored id from one made up for a run.
const std::string STORED_ID = "0123456789abcdef0123456789abcdef";

// Faulty runs are compared with this text byte for byte, so even a rewrite that keeps every value
// but changes the layout would show. Its progress values differ from the defaults, so a load that
// quietly fell back cannot pass for a good one.
const std::string GOOD_SAVE =
    "[progress]\n"
    "high_score=9120\n"
    "coins=4321\n"
    "active_skin=\"ruby\"\n"
    "owned_skins=[\"ruby\",\"sky\"]\n"
    "player_username=\"Nova\"\n"
    "\n"
    "[settings]\n"
    "music_muted=true\n"
    "sfx_muted=false\n"
    "control_mode=\"gyro\"\n"
    "drag_sensitivity=1.7\n"
    "gyro_sensitivity=1.0\n"
    "\n"
    "[device]\n"
    "id=\"" +
    STORED_ID +
    "\"\n"
    "\n"
    "[auth]\n"
    "user_id=42\n"
    "username=\"Nova\"\n"
    "is_guest=false\n";

// A generated name is "u", a number from 0 to 99 without a leading zero, then exactly 14 digits.
// "u7" plus 14 digits matches and "u07" plus 14 digits does not; the stored "Nova" cannot match.
const std::regex NAME_SHAPE("u(0|[1-9][0-9]?)[0-9]{14}");

struct SaveDirectory {
    SaveDirectory() { write_text_file(path, GOOD_SAVE); }

    // Declared before path, whose initialiser calls dir.path(). The constructor's body writes the
    // save once both exist.
    TempDir dir;
    std::filesystem::path path = dir.path() / "save.cfg";
};

// Construction and start both happen inside this call, so a fault that lives around it covers the
// read of the device record. The sign-in goes to a credential store held in memory.
std::unique_ptr<ServerManager> start_server(Global& global) {
    auto server = std::make_unique<ServerManager>(
        global, std::make_unique<CredentialStore>(CredentialStore::Backend::MEMORY),
        OnlineHarness::test_system());
    server->start();
    return server;
}

void expect_the_stored_progress(const Global& global) {
    EXPECT_EQ(global.coins, 4321);
    EXPECT_EQ(global.high_score, 9120);
    EXPECT_EQ(global.active_skin, "ruby");
    EXPECT_EQ(global.player_username, "Nova");
    EXPECT_TRUE(global.music_muted);
}

struct Injected {
    const char* name;
    IoFaults::Call call;
    // The errno value the failing call reports. AnInterruptedRead passes EINTR itself and does not
    // read this field.
    int error;

    // GoogleTest finds this by argument-dependent lookup; without it a failing case would be
    // printed as the raw bytes of the struct.
    friend void PrintTo(const Injected& injected, std::ostream* out) { *out << injected.name; }
};

std::string case_name(const testing::TestParamInfo<Injected>& info) {
    return info.param.name;
}

class ATransientReadFailure : public testing::TestWithParam<Injected> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so without the shim a case stops
    // here.
    void SetUp() override { ASSERT_TRUE(IoFaults::loaded()) << "runs under IoFaultShim"; }
};

// A suite of its own, so that it gets its own cases while inheriting the shim check.
class AnInterruptedRead : public ATransientReadFailure {};

}  // namespace

TEST_P(ATransientReadFailure, LeavesTheSaveAsItWasForTheWholeRun) {
    const SaveDirectory save;
    Global global(save.path);
    std::string out;
    {
        // The fault lasts until the end of this block, so the saves and reads further down meet a
        // working disk.
        const IoFaults fault(GetParam().call, GetParam().error, "/save.cfg");
        testing::internal::CaptureStdout();
        global.load_game();
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(IoFaults::injected(), 1);
    }
    // The whole output is compared, so the load must print this one message and nothing else.
    EXPECT_EQ(out, save.path.string() + " could not be read (" + std::strerror(GetParam().error) +
                       "); this run plays on defaults and leaves it as it is\n");
    EXPECT_EQ(global.coins, 0);
    EXPECT_EQ(global.high_score, 0);
    EXPECT_EQ(global.active_skin, "neon");
    EXPECT_TRUE(std::regex_match(global.player_username, NAME_SHAPE)) << global.player_username;

    // The disk is fine again, yet nothing of this run replaces the player's data: not
    // the end of a run, nor the device record, nor a sign-in.
    global.bank_coins(6);
    global.high_score = 35;
    // The file can be read again by now, so the refusal comes from what this Global remembers of
    // its failed load, not from a new error.
    EXPECT_FALSE(global.save_game());
    const auto server = start_server(global);
    // Only writing is held back: the stored device id is still read from the file and used.
    EXPECT_EQ(server->device_info["device_id"], STORED_ID);
    server->save_auth({{"access_token", "a"}, {"user", {{"id", 7}, {"username", "Other"}}}});
    EXPECT_EQ(read_text_file(save.path), GOOD_SAVE);
    // The listing also shows that no temporary or backup file was left beside the save.
    EXPECT_EQ(list_directory(save.dir.path()), "save.cfg");

    // The next start finds everything.
    Global next(save.path);
    next.load_game();
    expect_the_stored_progress(next);
}

INSTANTIATE_TEST_SUITE_P(
    SaveFile, ATransientReadFailure,
    testing::Values(Injected{"OpenFailsWithEIO", IoFaults::Call::OPEN, EIO},
                    Injected{"OpenFailsWithEMFILE", IoFaults::Call::OPEN, EMFILE},
                    Injected{"OpenFailsWithENOMEM", IoFaults::Call::OPEN, ENOMEM},
                    Injected{"OpenFailsWithEACCES", IoFaults::Call::OPEN, EACCES},
                    Injected{"ReadFailsWithEIO", IoFaults::Call::READ, EIO},
                    Injected{"ReadFailsWithENOMEM", IoFaults::Call::READ, ENOMEM}),
    case_name);

TEST_P(AnInterruptedRead, IsTriedAgainAndLoadsTheSave) {
    const SaveDirectory save;
    Global global(save.path);
    {
        const IoFaults fault(GetParam().call, EINTR, "/save.cfg");
        global.load_game();
        // One call failed and the save still loaded, so the load made the call again after EINTR
        // instead of falling back to defaults.
        EXPECT_EQ(IoFaults::injected(), 1);
    }
    expect_the_stored_progress(global);
    EXPECT_EQ(read_text_file(save.path), GOOD_SAVE);
}

INSTANTIATE_TEST_SUITE_P(SaveFile, AnInterruptedRead,
                         testing::Values(Injected{"Open", IoFaults::Call::OPEN, EINTR},
                                         Injected{"Read", IoFaults::Call::READ, EINTR}),
                         case_name);

// Global has read the file; the device record's own read is the one that fails.
TEST(UnreadableDeviceSection, GivesAnIdForThisRunAndKeepsTheStoredOne) {
    ASSERT_TRUE(IoFaults::loaded());
    const SaveDirectory save;
    Global global(save.path);
    // This load must come before the fault is set, or Global's read would meet the error meant for
    // the device record.
    global.load_game();
    std::unique_ptr<ServerManager> server;
    std::string out;
    {
        const IoFaults fault(IoFaults::Call::OPEN, EIO, "/save.cfg");
        testing::internal::CaptureStdout();
        server = start_server(global);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(IoFaults::injected(), 1);
    }
    const std::string id = server->device_info["device_id"];
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_NE(id, STORED_ID);
    // Searched for rather than compared whole, because starting the server may print other lines
    // too.
    EXPECT_NE(out.find(save.path.string() + " could not be read (" + std::strerror(EIO) +
                       "); the device id is one for this run only\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(read_text_file(save.path), GOOD_SAVE);

    // The new server is built before the old one is destroyed. It finds the stored id, so the
    // temporary one was neither written nor kept in global.
    server = start_server(global);
    EXPECT_EQ(server->device_info["device_id"], STORED_ID);
}

// A save during the run whose read fails writes nothing; the next one writes it all.
TEST(UnreadableSaveDuringARun, SkipsThatSaveAndTheNextOneWritesEverything) {
    ASSERT_TRUE(IoFaults::loaded());
    const SaveDirectory save;
    Global global(save.path);
    global.load_game();
    global.bank_coins(9);
    std::string out;
    {
        // save_game reads the file before it writes, so a failing read can stop a save. That save
        // must leave the file alone, since the sections it would carry over are unknown.
        const IoFaults fault(IoFaults::Call::READ, EIO, "/save.cfg");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(global.save_game());
        out = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(
        out, save.path.string() + " could not be read (" + std::strerror(EIO) + "); not written\n");
    EXPECT_EQ(read_text_file(save.path), GOOD_SAVE);

    global.high_score = 9500;
    ASSERT_TRUE(global.save_game());
    ConfigFile file;
    ASSERT_EQ(file.load(save.path), ConfigFile::LoadResult::LOADED);
    // 4321 stored plus the 9 banked before the failed save: the skipped save lost nothing from
    // memory.
    EXPECT_EQ(file.get_int("progress", "coins"), 4330);
    EXPECT_EQ(file.get_int("progress", "high_score"), 9500);
    // The device and auth sections must come through a save that changes only the progress.
    EXPECT_EQ(file.get_text("device", "id"), STORED_ID);
    EXPECT_EQ(file.get_int("auth", "user_id"), 42);
}

// The whole game: a run whose start could not read the save banks nothing into it,
// and the next run banks into the stored purse.
TEST(UnreadableSaveInTheGame, AnAutotestRunLeavesItByteForByte) {
    const TempDir data_home;
    const auto path = data_home.path() / "zarvel" / "save.cfg";
    std::filesystem::create_directories(path.parent_path());
    write_text_file(path, GOOD_SAVE);

    RunOptions options;
    options.data_home = data_home.path();
    // The game is a separate process, so the fault travels in its environment instead of in an
    // IoFaults object here.
    options.set_env = {IoFaults::environment(IoFaults::Call::OPEN, EIO, "/zarvel/save.cfg")};
    const BinaryRun faulty = run_binary({"--headless", "--autotest", "--seed", "3"}, options);
    ASSERT_EQ(faulty.exit_code, 0) << faulty.output;
    EXPECT_NE(faulty.output.find(path.string() + " could not be read ("), std::string::npos)
        << faulty.output;
    // The run got as far as a death, so the unchanged file is not just the result of an early
    // exit.
    EXPECT_NE(faulty.output.find("[autotest] DIED"), std::string::npos) << faulty.output;
    EXPECT_EQ(read_text_file(path), GOOD_SAVE);

    options.set_env.clear();
    const BinaryRun healthy = run_binary({"--headless", "--autotest", "--seed", "3"}, options);
    ASSERT_EQ(healthy.exit_code, 0) << healthy.output;
    ConfigFile file;
    ASSERT_EQ(file.load(path), ConfigFile::LoadResult::LOADED);
    // The exact gain depends on what the seeded run picks up, so only growth beyond the stored
    // 4321 is required.
    EXPECT_GT(file.get_int("progress", "coins"), 4321) << healthy.output;
    EXPECT_EQ(file.get_text("progress", "player_username"), "Nova");
}
