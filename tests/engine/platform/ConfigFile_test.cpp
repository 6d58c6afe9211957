/*
 * Tests a sectioned key=value file with typed values, from its text form up to its handling on
 * disk. The first tests work in memory, where to_text and parse must be inverses, unknown content
 * must keep its order, and malformed text must be refused as a whole. The later ones work in a
 * temporary directory and check that save either replaces the file completely or leaves the old
 * one untouched. They also check that update loads, edits and saves in one call, moving a file it
 * cannot read aside before writing a new one.
 */
#include "engine/platform/ConfigFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "support/FailingFileWriter.h"
#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {

// Text outside ASCII with a zero-width non-joiner, an invisible character that must survive
// writing and reading.
const std::string PERSIAN = "نئون شب\u200Cتاب";

// The calls switch between the two sections on purpose: the output must group keys by section,
// with sections and keys in the order in which they were first set.
ConfigFile sample() {
    ConfigFile file;
    file.set_int("progress", "coins", 12);
    file.set_real("settings", "drag_sensitivity", 1.0);
    file.set_text("progress", "player_username", "u4220260707153012");
    file.set_text_list("progress", "owned_skins", {"ruby", "sky"});
    file.set_bool("settings", "music_muted", true);
    return file;
}

}  // namespace

TEST(ConfigFile, WritesTheDocumentedShape) {
    EXPECT_EQ(sample().to_text(),
              "[progress]\n"
              "coins=12\n"
              "player_username=\"u4220260707153012\"\n"
              "owned_skins=[\"ruby\",\"sky\"]\n"
              "\n"
              "[settings]\n"
              "drag_sensitivity=1.0\n"
              "music_muted=true\n");
}

TEST(ConfigFile, EveryValueReadsBackWithItsType) {
    // The values sit where a text form tends to lose something. The smallest int64 has no positive
    // counterpart, so it cannot be read as a number and then negated. The string holding a section
    // header must have its line break escaped, or its second line would be parsed as a key. The
    // list items contain the commas, brackets and quotes that delimit a list.
    const std::vector<ConfigValue> values = {
        ConfigValue(std::int64_t{0}),
        ConfigValue(std::int64_t{-42}),
        ConfigValue(std::numeric_limits<std::int64_t>::max()),
        ConfigValue(std::numeric_limits<std::int64_t>::min()),
        ConfigValue(1.0),
        ConfigValue(-0.0),
        ConfigValue(0.1),
        ConfigValue(1.7),
        ConfigValue(1e20),
        ConfigValue(-3.5e-12),
        ConfigValue(true),
        ConfigValue(false),
        ConfigValue(std::string()),
        ConfigValue(std::string("say \"hi\" = a\nb\\c\td")),
        ConfigValue(PERSIAN),
        ConfigValue(std::string("[section]\nkey=1")),
        ConfigValue(std::vector<std::string>()),
        ConfigValue(std::vector<std::string>{"", "a,b", "]\"", PERSIAN, "line\nbreak"}),
    };
    for (const ConfigValue& value : values) {
        ConfigFile file;
        ASSERT_TRUE(file.set("s", "k", value));
        const std::string text = file.to_text();
        const auto parsed = ConfigFile::parse(text);
        ASSERT_TRUE(parsed) << text;
        ASSERT_NE(parsed->find("s", "k"), nullptr) << text;
        EXPECT_EQ(*parsed->find("s", "k"), value) << text;
        // index() tells which type is held: the real 1.0 must not come back as the integer 1.
        EXPECT_EQ(parsed->find("s", "k")->index(), value.index()) << text;
    }
}

TEST(ConfigFile, RealsAreAlwaysWrittenWithAPoint) {
    // Without the point, 1 would read back as an integer. With an exponent the point goes before
    // the e, so 1e20 becomes 1.0e+20, while 1.5e-09 already has one.
    const std::vector<std::pair<double, std::string>> cases = {
        {1.0, "k=1.0\n"},   {2.0, "k=2.0\n"},      {0.4, "k=0.4\n"},
        {-7.0, "k=-7.0\n"}, {1e20, "k=1.0e+20\n"}, {1.5e-9, "k=1.5e-09\n"}};
    for (const auto& [value, line] : cases) {
        ConfigFile file;
        file.set_real("s", "k", value);
        EXPECT_EQ(file.to_text(), "[s]\n" + line);
    }
}

TEST(ConfigFile, ReadsHandWrittenVariants) {
    // The input starts with a UTF-8 byte order mark, mixes CRLF with LF, pads names and values
    // with blanks, and ends without a line break. The = inside the quotes must not split the line
    // again.
    const auto parsed = ConfigFile::parse(
        "\xEF\xBB\xBF[ progress ]\r\n"
        "  coins = 7 \r\n"
        "\n"
        "name = \"a = b\"\t\n"
        "list = [ \"x\" , \"y\" ]\n"
        "real = .5\n"
        "[progress]\n"
        "coins=9");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->get_int("progress", "coins"), 9);
    EXPECT_EQ(parsed->get_text("progress", "name"), "a = b");
    EXPECT_EQ(parsed->get_text_list("progress", "list"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(parsed->get_real("progress", "real"), 0.5);
    // A repeated section merges, a repeated key keeps its first place.
    ASSERT_EQ(parsed->sections().size(), 1u);
    EXPECT_EQ(parsed->sections()[0].entries[0].key, "coins");

    // Also when another section stands between, and a key of the same name lives in it.
    const auto interleaved = ConfigFile::parse("[a]\nx=1\n[b]\nx=2\n[a]\nz=3\nx=4\n[b]\ny=5\n");
    ASSERT_TRUE(interleaved);
    // The second [a] changes x from 1 to 4 in its old place before z, and x in [b] keeps its 2.
    EXPECT_EQ(interleaved->to_text(), "[a]\nx=4\nz=3\n\n[b]\nx=2\ny=5\n");
}

TEST(ConfigFile, RejectsMalformedLines) {
    // Most entries open with a valid [s], so that the line after it is what fails. Literals are
    // case-sensitive, lists hold strings only and do not nest, and numbers must fit: 1e999 is
    // beyond a double, and twenty nines are beyond the int64 limit of about 9.2e18. The last entry
    // gives its length, 13, because it contains a zero byte.
    const std::vector<std::string> lines = {
        "key=1",  // before any section
        "[s]\nkey=",
        "[s]\n=1",
        "[s]\nkey",
        "[s",
        "[]",
        "[a b]",
        "[s]\nbad key=1",
        "[s]\nkey=abc",
        "[s]\nkey=\"unterminated",
        "[s]\nkey=\"a\" \"b\"",
        "[s]\nkey=\"bad \\q escape\"",
        "[s]\nkey=\"\xff\xfe\"",
        "[s]\nkey=[\"a\",",
        "[s]\nkey=[1,2]",
        "[s]\nkey=[[\"a\"]]",
        "[s]\nkey=[\"a\"]]",
        "[s]\nkey={\"a\":1}",
        "[s]\nkey=null",
        "[s]\nkey=True",
        "[s]\nkey=1.0.0",
        "[s]\nkey=+1",
        "[s]\nkey=-",
        "[s]\nkey=nan",
        "[s]\nkey=inf",
        "[s]\nkey=1e999",
        "[s]\nkey=99999999999999999999",
        std::string("[s]\nkey=\"a\0b\"", 13),
    };
    for (const auto& text : lines)
        EXPECT_FALSE(ConfigFile::parse(text)) << text;
}

TEST(ConfigFile, KeepsUnknownSectionsAndKeysInTheirOrder) {
    auto file = ConfigFile::parse(
        "[zeta]\nb=1\na=2\n\n[progress]\nfuture_key=\"x\"\ncoins=3\n\n[alpha]\nz=true\n");
    ASSERT_TRUE(file);
    // An existing key is changed in place, a new key goes to the end of its section, and a new
    // section goes to the end of the file.
    file->set_int("progress", "coins", 4);
    file->set_int("progress", "high_score", 5);
    file->set_bool("added", "flag", false);
    EXPECT_EQ(file->to_text(),
              "[zeta]\nb=1\na=2\n\n"
              "[progress]\nfuture_key=\"x\"\ncoins=4\nhigh_score=5\n\n"
              "[alpha]\nz=true\n\n"
              "[added]\nflag=false\n");
}

TEST(ConfigFile, GettersFallBackOnAbsentKeysAndOtherTypes) {
    const auto file = ConfigFile::parse("[s]\ni=3\nr=2.5\nb=true\nt=\"x\"\nl=[\"y\"]\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->get_int("s", "i", -1), 3);
    // Conversion goes one way: an integer is accepted where a real is asked for, as 3 gives 3.0
    // below, but 2.5 is not cut down to an integer, and a bool does not count as a number.
    EXPECT_EQ(file->get_int("s", "r", -1), -1);
    EXPECT_EQ(file->get_int("s", "t", -1), -1);
    EXPECT_EQ(file->get_int("other", "i", -1), -1);
    EXPECT_EQ(file->get_real("s", "r", -1.0), 2.5);
    EXPECT_EQ(file->get_real("s", "i", -1.0), 3.0);
    EXPECT_EQ(file->get_real("s", "b", -1.0), -1.0);
    EXPECT_EQ(file->get_bool("s", "b", false), true);
    EXPECT_EQ(file->get_bool("s", "i", false), false);
    EXPECT_EQ(file->get_text("s", "t", "d"), "x");
    EXPECT_EQ(file->get_text("s", "l", "d"), "d");
    EXPECT_EQ(file->get_text_list("s", "l"), (std::vector<std::string>{"y"}));
    EXPECT_EQ(file->get_text_list("s", "t", {"d"}), (std::vector<std::string>{"d"}));
}

TEST(ConfigFile, RefusesWhatItCouldNotReadBack) {
    ConfigFile file;
    // A name with a blank, an = or no characters would give a line that parse rejects, and so
    // would nan and inf as values.
    EXPECT_FALSE(file.set_int("a b", "k", 1));
    EXPECT_FALSE(file.set_int("s", "k=v", 1));
    EXPECT_FALSE(file.set_int("s", "", 1));
    EXPECT_FALSE(file.set_real("s", "k", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(file.set_real("s", "k", std::numeric_limits<double>::infinity()));
    // A refused set must not leave an empty section behind either.
    EXPECT_TRUE(file.sections().empty());
    // Bytes that are not UTF-8 become U+FFFD rather than an unreadable file.
    file.set_text("s", "k", "a\xff");
    const auto parsed = ConfigFile::parse(file.to_text());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->get_text("s", "k"), "a\xEF\xBF\xBD");
}

TEST(ConfigFile, EraseRemovesKeysAndSections) {
    auto file = sample();
    file.erase_key("progress", "coins");
    file.erase_section("settings");
    // Erasing a section that does not exist is allowed and changes nothing.
    file.erase_section("absent");
    EXPECT_FALSE(file.has_key("progress", "coins"));
    EXPECT_TRUE(file.has_key("progress", "player_username"));
    EXPECT_FALSE(file.has_section("settings"));
}

TEST(ConfigFile, SavesAndLoadsAFile) {
    TempDir dir;
    const auto path = dir.path() / "save.cfg";
    ConfigFile file;
    EXPECT_EQ(file.load(path), ConfigFile::LoadResult::MISSING);
    ASSERT_TRUE(sample().save(path));
    EXPECT_EQ(file.load(path), ConfigFile::LoadResult::LOADED);
    EXPECT_EQ(file, sample());
    // The directory holds just the saved file, so no temporary file remains after a successful
    // save.
    EXPECT_EQ(list_directory(dir.path()), "save.cfg");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask 0777 drops the file type bits. Mode 0600 lets only the owner read and write the
    // save.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ConfigFile, AFailedWriteLeavesThePreviousFile) {
    TempDir dir;
    const auto path = dir.path() / "save.cfg";
    ASSERT_TRUE(sample().save(path));
    const std::string before = read_text_file(path);
    ConfigFile changed = sample();
    changed.set_int("progress", "coins", 999);

    // The save is made to fail at writing, at syncing and at replacing in turn. All three rounds
    // share one path, which works because a failed save must leave the file as the next round
    // expects it.
    for (const auto step : {FailingFileWriter::Step::WRITE, FailingFileWriter::Step::SYNC,
                            FailingFileWriter::Step::REPLACE}) {
        FailingFileWriter writer;
        writer.fail_at = step;
        // Captured so that the message can be checked; the capture has to be ended by
        // GetCapturedStdout before the next round starts another.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(changed.save(path, writer));
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not write"),
                  std::string::npos);
        EXPECT_EQ(read_text_file(path), before);
        EXPECT_EQ(list_directory(dir.path()), "save.cfg") << "temporary file left behind";
    }
    // With no failing step chosen the same writer succeeds, which shows that the failures above
    // came from fail_at.
    FailingFileWriter working;
    EXPECT_TRUE(changed.save(path, working));
    EXPECT_EQ(read_text_file(path), changed.to_text());
}

TEST(ConfigFile, AReadOnlyDirectoryLeavesThePreviousFile) {
    TempDir dir;
    const auto path = dir.path() / "save.cfg";
    ASSERT_TRUE(sample().save(path));
    const std::string before = read_text_file(path);
    ConfigFile changed = sample();
    changed.set_int("progress", "coins", 999);

    // Root writes into any directory, so the save runs in a child that has given up
    // root, on a directory it owns and may only read.
    constexpr uid_t NOBODY = 65534;
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(::chown(dir.path().c_str(), NOBODY, NOBODY), 0);
    }
    // Mode 0500 lets the owner list and enter the directory but not create, rename or remove
    // entries in it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips destructors and exit handlers, so it neither
    // runs the TempDir cleanup nor carries on with the tests. Its exit code is the only result
    // passed back: 0 means that the save reported failure, as wanted.
    if (child == 0) {
        // The group must go first, because after setuid the process no longer has the right to
        // change it.
        if (as_root && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) ::_exit(2);
        ::_exit(changed.save(path) ? 1 : 0);
    }
    // The child is awaited and the directory's mode and owner are put back before the next ASSERT,
    // since a failing ASSERT leaves the test at once and would skip the restoring.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(dir.path().c_str(), 0700);
    if (as_root) ::chown(dir.path().c_str(), 0, 0);
    // The exit code has a meaning only if the child ended by itself and not through a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save claimed success, 2: could not drop root";
    EXPECT_EQ(read_text_file(path), before);
    EXPECT_EQ(list_directory(dir.path()), "save.cfg");
}

TEST(ConfigFile, UpdateChangesOnlyWhatItIsAsked) {
    TempDir dir;
    const auto path = dir.path() / "save.cfg";
    // The text is already in the form that to_text writes, so the whole file can be compared and a
    // change outside the edited key would show.
    const std::string original = "[auth]\nuser_id=5\n\n[progress]\ncoins=1\nodd=[\"keep\"]\n";
    write_text_file(path, original);
    ASSERT_TRUE(
        ConfigFile::update(path, [](ConfigFile& file) { file.set_int("progress", "coins", 2); }));
    EXPECT_EQ(read_text_file(path), "[auth]\nuser_id=5\n\n[progress]\ncoins=2\nodd=[\"keep\"]\n");
    ASSERT_TRUE(ConfigFile::update(path, [](ConfigFile& file) { file.erase_section("auth"); }));
    EXPECT_EQ(read_text_file(path), "[progress]\ncoins=2\nodd=[\"keep\"]\n");
}

TEST(ConfigFile, AnUnreadableFileIsKeptAsBadBeforeANewOneIsWritten) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 bytes(7);
    std::string random_bytes(4096, '\0');
    for (char& c : random_bytes)
        c = static_cast<char>(bytes());
    // The truncated text has a good coins line before the broken one, yet the file counts as
    // unreadable as a whole. The two large inputs, 10 << 20 = 10485760 characters each, check that
    // a huge bare word and a huge run of open brackets end in a plain refusal; a parser that
    // recursed once for each bracket could run out of stack.
    const std::vector<std::pair<std::string, std::string>> garbage = {
        {"random bytes", random_bytes},
        {"a truncated line", "[progress]\ncoins=12\nplayer_username=\"u12"},
        {"a 10 MB line", "[progress]\nkey=" + std::string(10u << 20, 'x') + "\n"},
        {"a 10 MB unclosed list", "[s]\nk=" + std::string(10u << 20, '[')},
    };
    for (const auto& [what, contents] : garbage) {
        TempDir dir;
        const auto path = dir.path() / "save.cfg";
        // An older .bad file is already there, and the newly unreadable file must replace it.
        write_text_file(dir.path() / "save.cfg.bad", "older");
        write_text_file(path, contents);

        ConfigFile file;
        EXPECT_EQ(file.load(path), ConfigFile::LoadResult::INVALID) << what;
        // A failed load must not leave the part that was parsed before the error.
        EXPECT_TRUE(file.sections().empty()) << what;

        testing::internal::CaptureStdout();
        EXPECT_TRUE(ConfigFile::update(path, [](ConfigFile& f) { f.set_int("s", "k", 1); }));
        const std::string out = testing::internal::GetCapturedStdout();
        // The full text is compared, so the message must appear once and name both paths.
        EXPECT_EQ(out, path.string() + " could not be read; kept it as " + path.string() + ".bad\n")
            << what;
        EXPECT_EQ(read_text_file(dir.path() / "save.cfg.bad"), contents) << what;
        // The callback started from an empty file: nothing of the unreadable one, not even its
        // valid lines, is carried over.
        EXPECT_EQ(read_text_file(path), "[s]\nk=1\n") << what;
    }
}
