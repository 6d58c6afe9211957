/*
 * Runs Global against real files in throwaway directories. A typical case writes a save text,
 * calls load_game, then checks both the fields in memory and what is left on disk, because a load
 * may itself write: it stores a fresh name, or sets a bad file aside and starts a new one.
 * Failures are produced with an injected file writer, a blocked directory, special files and a
 * forked child that exits in the middle of a save. The remaining cases cover generated names, lane
 * positions and the cap on coins.
 */
#include "services/Global.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>

#include "engine/platform/ConfigFile.h"
#include "support/FailingFileWriter.h"
#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {

// A "u", a number from 0 to 99 without a leading zero, then a 14-digit time stamp: "u7" plus
// "20260101000000". The digits are not checked as a date here.
const std::regex NAME_SHAPE("u(0|[1-9][0-9]?)[0-9]{14}");

// A Global on a save file in a temporary directory.
struct SaveFixture {
    // Must stay above path: members are initialised in declaration order, and path is built from
    // dir.
    TempDir dir;
    std::filesystem::path path = dir.path() / "save.cfg";

    void write(std::string_view text) const { write_text_file(path, text); }
    std::string text() const { return read_text_file(path); }
    // Parses the file again on each call, so checks see the disk and not the fields of a Global.
    // The load result is dropped, so a file that fails to parse shows up only through the value
    // checks.
    ConfigFile file() const {
        ConfigFile file;
        file.load(path);
        return file;
    }
};

}  // namespace

TEST(Global, FirstStartWritesDefaultsAndAFreshName) {
    SaveFixture save;
    Global global(save.path);
    // Nothing was written beforehand, so the file compared below is created by this call.
    global.load_game();

    EXPECT_EQ(global.coins, 0);
    EXPECT_EQ(global.high_score, 0);
    EXPECT_EQ(global.active_skin, "neon");
    EXPECT_TRUE(global.owned_skins.empty());
    EXPECT_FALSE(global.music_muted);
    EXPECT_FALSE(global.sfx_muted);
    EXPECT_EQ(global.control_mode, "drag");
    EXPECT_EQ(global.drag_sensitivity, 1.0);
    EXPECT_EQ(global.gyro_sensitivity, 1.0);
    EXPECT_TRUE(std::regex_match(global.player_username, NAME_SHAPE)) << global.player_username;

    // Comparing the whole text pins the order of sections and keys, the blank line between
    // sections, and reals written as 1.0 and not 1. The name is spliced in because it differs from
    // run to run.
    EXPECT_EQ(save.text(),
              "[progress]\n"
              "high_score=0\n"
              "coins=0\n"
              "active_skin=\"neon\"\n"
              "owned_skins=[]\n"
              "player_username=\"" +
                  global.player_username +
                  "\"\n"
                  "\n"
                  "[settings]\n"
                  "music_muted=false\n"
                  "sfx_muted=false\n"
                  "control_mode=\"drag\"\n"
                  "drag_sensitivity=1.0\n"
                  "gyro_sensitivity=1.0\n");
}

TEST(Global, LoadsEveryField) {
    SaveFixture save;
    // Every value here differs from its default, so a field that load_game skipped would be
    // noticed.
    save.write(
        "[progress]\nhigh_score=512\ncoins=77\nactive_skin=\"ruby\"\n"
        "owned_skins=[\"ruby\",\"sky\"]\nplayer_username=\"u720260101000000\"\n"
        "[settings]\nmusic_muted=true\nsfx_muted=true\ncontrol_mode=\"gyro\"\n"
        "drag_sensitivity=0.7\ngyro_sensitivity=1.9\n");
    const std::string before = save.text();
    Global global(save.path);
    global.load_game();
    EXPECT_EQ(global.high_score, 512);
    EXPECT_EQ(global.coins, 77);
    EXPECT_EQ(global.active_skin, "ruby");
    EXPECT_EQ(global.owned_skins, (std::vector<std::string>{"ruby", "sky"}));
    EXPECT_EQ(global.player_username, "u720260101000000");
    EXPECT_TRUE(global.music_muted);
    EXPECT_TRUE(global.sfx_muted);
    EXPECT_EQ(global.control_mode, "gyro");
    EXPECT_EQ(global.drag_sensitivity, 0.7);
    EXPECT_EQ(global.gyro_sensitivity, 1.9);
    EXPECT_EQ(save.text(), before) << "a complete file is not rewritten on load";
}

TEST(Global, ReplacesOnlyAnEmptyOrExactTestName) {
    // The names carry their quotes as they stand in the file. The bare word absent is a marker
    // that leaves the whole line out. The false rows show that case and surrounding spaces count.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"\"test\"", true},  {"\"\"", true},       {"absent", true},     {"\"Test\"", false},
        {"\"TEST\"", false}, {"\" test\"", false}, {"\"test \"", false}, {"\"tester\"", false},
    };
    for (const auto& [name, replaced] : cases) {
        SaveFixture save;
        const std::string name_line = name == "absent" ? "" : "player_username=" + name + "\n";
        save.write("[progress]\ncoins=3\n" + name_line +
                   "[settings]\nmusic_muted=true\ndrag_sensitivity=1.7\n[auth]\nuser_id=9\n");
        const std::string before = save.text();
        Global global(save.path);
        global.load_game();
        if (!replaced) {
            EXPECT_EQ("\"" + global.player_username + "\"", name);
            // This file has no high_score, among other keys, so equality also shows that missing
            // keys alone do not cause a rewrite.
            EXPECT_EQ(save.text(), before) << name;
            continue;
        }
        EXPECT_TRUE(std::regex_match(global.player_username, NAME_SHAPE)) << name;
        const ConfigFile file = save.file();
        // The new name has to reach the disk during the load, or the next start would make up
        // another one. The checks after it show that the rewrite kept the other values, even in a
        // section Global has no fields for.
        EXPECT_EQ(file.get_text("progress", "player_username"), global.player_username) << name;
        EXPECT_EQ(file.get_int("progress", "coins"), 3) << name;
        EXPECT_TRUE(file.get_bool("settings", "music_muted")) << name;
        EXPECT_EQ(file.get_real("settings", "drag_sensitivity"), 1.7) << name;
        EXPECT_EQ(file.get_int("auth", "user_id"), 9) << name;
    }
}

TEST(Global, ClampsSensitivitiesOnLoadWithoutRewriting) {
    SaveFixture save;
    // The name is present so that no fresh one has to be stored; otherwise the file would change
    // and the last check would fail. 3.5 comes down to 2.0 and 0.1 goes up to 0.4, in memory only.
    save.write(
        "[progress]\nplayer_username=\"p\"\n"
        "[settings]\ndrag_sensitivity=3.5\ngyro_sensitivity=0.1\n");
    const std::string before = save.text();
    Global global(save.path);
    global.load_game();
    EXPECT_EQ(global.drag_sensitivity, 2.0);
    EXPECT_EQ(global.gyro_sensitivity, 0.4);
    EXPECT_EQ(save.text(), before);
}

TEST(Global, AValueOfTheWrongTypeTakesItsDefault) {
    SaveFixture save;
    // Each line is well formed and only its type is wrong. Nothing is converted: "12" does not
    // become 12, 1.5 is not cut to 1, and 1 does not count as true. The list given as a name leads
    // to a generated name.
    save.write(
        "[progress]\nhigh_score=\"12\"\ncoins=1.5\nactive_skin=3\nowned_skins=\"ruby\"\n"
        "player_username=[\"p\"]\n"
        "[settings]\nmusic_muted=1\nsfx_muted=\"true\"\ncontrol_mode=true\n"
        "drag_sensitivity=\"1.5\"\ngyro_sensitivity=false\n");
    Global global(save.path);
    global.load_game();
    EXPECT_EQ(global.high_score, 0);
    EXPECT_EQ(global.coins, 0);
    EXPECT_EQ(global.active_skin, "neon");
    EXPECT_TRUE(global.owned_skins.empty());
    EXPECT_TRUE(std::regex_match(global.player_username, NAME_SHAPE));
    EXPECT_FALSE(global.music_muted);
    EXPECT_FALSE(global.sfx_muted);
    EXPECT_EQ(global.control_mode, "drag");
    EXPECT_EQ(global.drag_sensitivity, 1.0);
    EXPECT_EQ(global.gyro_sensitivity, 1.0);
}

TEST(Global, ReadsIntegralSensitivitiesAndRejectsIntegersBeyondRange) {
    SaveFixture save;
    // 3000000000 is above 2147483647, the largest 32-bit int, and gives the default 0 instead of a
    // wrapped or capped number. Negative values within range are accepted, and the integer 2 is
    // read as the real 2.0.
    save.write(
        "[progress]\nplayer_username=\"p\"\ncoins=3000000000\nhigh_score=-5\n"
        "[settings]\ndrag_sensitivity=2\n");
    Global global(save.path);
    global.load_game();
    EXPECT_EQ(global.coins, 0);
    EXPECT_EQ(global.high_score, -5);
    EXPECT_EQ(global.drag_sensitivity, 2.0);
}

TEST(Global, SaveLeavesOtherSectionsAndKeysUntouched) {
    SaveFixture save;
    save.write(
        "[device]\nid=\"0123456789abcdef0123456789abcdef\"\n\n"
        "[progress]\nfuture=[\"x\"]\ncoins=1\nplayer_username=\"p\"\n\n"
        "[auth]\nuser_id=42\nusername=\"ali\"\nis_guest=false\naccess_token=\"old\"\n\n"
        "[mods]\nlevel=2.5\n");
    Global global(save.path);
    global.load_game();
    global.coins = 250;
    // Quotes, an equals sign, a line break and non-ASCII letters would each break a writer that
    // does not escape, or a reader that splits carelessly. The second Global below must get the
    // same text back.
    global.player_username = "a \"quoted\" = name\nwith a break, نام";
    global.owned_skins = {"ruby", "not_in_the_catalogue", ""};
    global.drag_sensitivity = 3.5;  // written as it stands
    ASSERT_TRUE(global.save_game());

    const ConfigFile file = save.file();
    // Four sections come from the text above; the fifth, settings, is added by the save.
    ASSERT_EQ(file.sections().size(), 5u);
    EXPECT_EQ(file.sections()[0].name, "device");
    EXPECT_EQ(file.get_text("device", "id"), "0123456789abcdef0123456789abcdef");
    // The key keeps its first place although the save writes its own values into the same section.
    EXPECT_EQ(file.sections()[1].entries[0].key, "future");
    EXPECT_EQ(file.get_text_list("progress", "future"), (std::vector<std::string>{"x"}));
    EXPECT_EQ(file.get_int("auth", "user_id"), 42);
    EXPECT_EQ(file.get_text("auth", "username"), "ali");
    EXPECT_FALSE(file.get_bool("auth", "is_guest", true));
    EXPECT_EQ(file.get_text("auth", "access_token"), "old");
    EXPECT_EQ(file.get_real("mods", "level"), 2.5);
    // The limits apply on load, not on save: the file holds 3.5, which a later load would bring
    // down to 2.0.
    EXPECT_EQ(file.get_real("settings", "drag_sensitivity"), 3.5);

    // A second object has nothing but the file to go by, so equal fields prove the round trip.
    Global again(save.path);
    again.load_game();
    EXPECT_EQ(again.coins, 250);
    EXPECT_EQ(again.player_username, global.player_username);
    EXPECT_EQ(again.owned_skins, global.owned_skins);
}

TEST(Global, AFailedSaveKeepsTheFileAndTheFields) {
    SaveFixture save;
    // Declared before global so that it outlives it. The test changes fail_at after construction
    // and relies on global using this very object, not a copy.
    FailingFileWriter writer;
    Global global(save.path, writer);
    global.load_game();
    global.coins = 10;
    ASSERT_TRUE(global.save_game());
    const std::string before = save.text();

    writer.fail_at = FailingFileWriter::Step::REPLACE;
    global.coins = 20;
    global.high_score = 300;
    // Capturing keeps the message of the expected failure out of the test log. Each capture must
    // be ended before another one starts.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(global.save_game());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(save.text(), before);
    EXPECT_EQ(global.coins, 20);
    EXPECT_EQ(global.high_score, 300);

    writer.fail_at = FailingFileWriter::Step::NONE;
    // The failed save left 20 and 300 in memory, so simply saving again stores them.
    ASSERT_TRUE(global.save_game());
    EXPECT_EQ(save.file().get_int("progress", "coins"), 20);
    EXPECT_EQ(save.file().get_int("progress", "high_score"), 300);
}

TEST(Global, AGarbageFileGivesDefaultsAndIsKept) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 bytes(11);
    std::string random_bytes(4096, '\0');
    for (char& c : random_bytes)
        c = static_cast<char>(bytes());
    // The second text ends in the middle of a key after control bytes; the third opens a quote
    // that is never closed, followed by 10485760 letters.
    const std::vector<std::pair<std::string, std::string>> garbage = {
        {"random bytes", random_bytes},
        {"a truncated line", "[progress]\ncoins=12\x01\x02\xff\nplayer_userna"},
        {"a 10 MB line",
         "[progress]\ncoins=40\nplayer_username=\"" + std::string(10u << 20, 'x') + "\n"},
    };
    for (const auto& [what, contents] : garbage) {
        SaveFixture save;
        save.write(contents);
        Global global(save.path);
        testing::internal::CaptureStdout();
        global.load_game();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("kept it as"), std::string::npos) << what;
        // Two of the texts hold a readable coins line, 12 and 40, ahead of the damage. Getting 0
        // shows that a file is taken whole or not at all.
        EXPECT_EQ(global.coins, 0) << what;
        EXPECT_EQ(global.active_skin, "neon") << what;
        EXPECT_EQ(global.drag_sensitivity, 1.0) << what;
        EXPECT_TRUE(std::regex_match(global.player_username, NAME_SHAPE)) << what;
        // The bad file must survive byte for byte under the new name, while a fresh, parseable
        // save takes its old place.
        EXPECT_EQ(read_text_file(save.dir.path() / "save.cfg.bad"), contents) << what;
        const ConfigFile file = save.file();
        EXPECT_EQ(file.get_text("progress", "player_username"), global.player_username) << what;
        EXPECT_TRUE(file.has_section("settings")) << what;
    }
}

TEST(Global, GeneratedNamesUseLocalTimeAndARandomPartUpTo99) {
    // Tehran time is three and a half hours from UTC, so a UTC stamp cannot pass.
    std::optional<ScopedEnv> zone;
    // POSIX zone strings count westward, so -3:30 means ahead of UTC. The optional lets the test
    // end the override before its last checks.
    zone.emplace("TZ", "IRST-3:30");
    // localtime_r is not required to look at TZ by itself, so the change has to be announced.
    tzset();
    SaveFixture save;
    Global global(save.path);
    std::set<std::size_t> lengths;
    std::set<int> numbers;
    for (int i = 0; i < 3000; ++i) {
        const std::time_t before = std::time(nullptr);
        const std::string name = global._generate_username();
        ASSERT_TRUE(std::regex_match(name, NAME_SHAPE)) << name;
        lengths.insert(name.size());
        // What lies between the "u" and the 14 stamp digits: a 16-character name leaves 16 - 15 =
        // 1 digit, a 17-character name leaves 2.
        numbers.insert(std::stoi(name.substr(1, name.size() - 15)));
        const std::string stamp = name.substr(name.size() - 14);
        std::tm local{};
        localtime_r(&before, &local);
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", &local);
        // Only one extra second is allowed, counted from a time taken before the call.
        if (stamp != expected) {  // the second may have ticked over
            const std::time_t after = before + 1;
            localtime_r(&after, &local);
            std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", &local);
        }
        ASSERT_EQ(stamp, expected);
    }
    // The variable has to be put back before tzset reads it, or later tests in this process would
    // run in the wrong zone.
    zone.reset();
    tzset();
    EXPECT_EQ(lengths, (std::set<std::size_t>{16, 17}));
    // With 3000 even draws from 100 numbers, the chance of missing a given one is about 0.99^3000,
    // below one in a trillion, so both ends can be demanded.
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), 99);
    EXPECT_GT(numbers.size(), 90u);
}

TEST(Global, LanePositions) {
    EXPECT_DOUBLE_EQ(Global::lane_to_x(0), -2.2);
    EXPECT_DOUBLE_EQ(Global::lane_to_x(1), 0.0);
    EXPECT_DOUBLE_EQ(Global::lane_to_x(2), 2.2);
}

TEST(Global, TheSaveLivesInTheDataDirectory) {
    TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
    EXPECT_EQ(Global::default_save_path(), dir.path() / "zarvel" / "save.cfg");
    // Nothing else here creates the directory, so asking for the default path must do it.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "zarvel"));
}

TEST(Global, WithoutADataDirectoryItRunsOnDefaultsAndWritesNowhere) {
    TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
    // A plain file in the way stops the directory from being created even for root, whom
    // permission bits would not stop.
    write_text_file(dir.path() / "zarvel", "a file where the directory should be");
    const auto path = Global::default_save_path();
    Global global(path);
    testing::internal::CaptureStdout();
    global.load_game();
    global.coins = 5;
    EXPECT_FALSE(global.save_game());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(global.coins, 5);
    EXPECT_TRUE(std::regex_match(global.player_username, NAME_SHAPE));
    EXPECT_EQ(read_text_file(dir.path() / "zarvel"), "a file where the directory should be");
}

// A FIFO, socket or device where the save should be is never opened (a FIFO would
// block the start until some writer came); it is kept aside like any bad file.
TEST(Global, ASaveThatIsNoRegularFileIsKeptAsideWithoutBlocking) {
    const struct {
        const char* what;
        // Lambdas without captures convert to this pointer type. A failing ASSERT inside one
        // returns from the lambda only, not from the test.
        void (*make)(const std::filesystem::path& at);
    } cases[] = {
        {"a FIFO",
         [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a link to a FIFO",
         [](const std::filesystem::path& at) {
             const auto fifo = at.parent_path() / "elsewhere";
             ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             std::filesystem::create_symlink(fifo, at);
         }},
        {"a socket",
         [](const std::filesystem::path& at) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The strict comparison leaves room for the closing zero that strcpy writes.
             ASSERT_LT(at.string().size(), sizeof address.sun_path);
             std::strcpy(address.sun_path, at.c_str());
             // Binding creates the socket's entry in the file system, and it stays there after the
             // descriptor is closed.
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         }},
        {"a link to a device",
         [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFixture save;
        c.make(save.path);
        // Looks at the entry itself without following links, so a link must be kept aside as a
        // link, not as its target.
        const auto kind = std::filesystem::symlink_status(save.path).type();
        Global global(save.path);
        testing::internal::CaptureStdout();
        global.load_game();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, save.path.string() + " could not be read; kept it as " + save.path.string() +
                           ".bad\n");
        EXPECT_EQ(std::filesystem::symlink_status(save.dir.path() / "save.cfg.bad").type(), kind);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(save.path)));
        EXPECT_EQ(save.file().get_text("progress", "player_username"), global.player_username);
    }
}

// A crash after the new save was written out and before it replaced the old one leaves
// the temporary beside it; the next start removes it and nothing else.
TEST(Global, TemporariesOfASaveCutShortAreRemovedAtTheNextStart) {
    SaveFixture save;
    save.write("[progress]\ncoins=12\nplayer_username=\"Nova\"\n");
    class CrashBeforeRename : public AtomicFileWriter {
        // _exit runs no destructors, so the child, which shares the parent's TempDir, does not
        // remove the directory. Status 0 is reached only here.
        bool replace(const std::filesystem::path&, const std::filesystem::path&) const override {
            ::_exit(0);
        }
    };
    // Two crashes leave two temporaries, so the next start has to remove more than one.
    for (int crash = 0; crash < 2; ++crash) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const CrashBeforeRename writer;
            writer.write(save.path, "[progress]\ncoins=99\n");
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Look-alikes that no save of this file made.
    write_text_file(save.dir.path() / "save.cfg.tmp-abc", "shorter");
    write_text_file(save.dir.path() / "other.cfg.tmp-abcdef", "another file's");
    // As long as a real temporary's name, 13 + 6 = 19 characters, so only its being a directory
    // tells it apart.
    std::filesystem::create_directory(save.dir.path() / "save.cfg.tmp-folder");
    ASSERT_EQ(std::count_if(std::filesystem::directory_iterator(save.dir.path()), {},
                            [](const auto& entry) {
                                const std::string name = entry.path().filename().string();
                                return name.size() == 19 && name.starts_with("save.cfg.tmp-") &&
                                       entry.is_regular_file();
                            }),
              2);

    Global global(save.path);
    global.load_game();
    // 12 is the old save's value; 99 would mean a leftover temporary had been taken over.
    EXPECT_EQ(global.coins, 12);
    EXPECT_EQ(list_directory(save.dir.path()),
              "other.cfg.tmp-abcdef save.cfg save.cfg.tmp-abc save.cfg.tmp-folder");
}

TEST(Global, ThePurseStopsAtTheLargestInt) {
    constexpr int MOST = std::numeric_limits<int>::max();
    // MOST - 6 plus 6 lands exactly on the limit, and MOST - 5 plus 6 would pass it by one. Plain
    // int addition would overflow there, which is undefined behaviour.
    const struct {
        int purse;
        int run;
        int banked;
    } cases[] = {
        {0, 6, 6}, {MOST - 6, 6, MOST}, {MOST - 5, 6, MOST}, {MOST, 6, MOST}, {MOST, 0, MOST}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.purse << " + " << c.run);
        SaveFixture save;
        Global global(save.path);
        global.coins = c.purse;
        global.bank_coins(c.run);
        EXPECT_EQ(global.coins, c.banked);
    }
}
