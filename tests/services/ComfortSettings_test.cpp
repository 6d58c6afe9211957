// The settings of comfort and accessibility in the save file: what a file without them
// gives, what a stored value gives, and what a save writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/platform/ConfigFile.h"
#include "services/Global.h"
#include "support/CaseName.h"
#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {

// A save file from before these settings, as the store writes it.
std::string older_file() {
    // Read afresh on each call, so it serves both as the file a test starts from and as the text
    // it compares with after saving.
    return read_text_file(std::filesystem::path(ZARVEL_TEST_FIXTURES) / "config_corpus" /
                          "save.cfg");
}

// A row gives four values for three members: the first, the case's name, goes to the base, which
// aggregate initialization fills before the members.
struct StoredCase : NamedCase<StoredCase> {
    const char* line;  // under [settings]
    // Returns an int for the switch too, so that numbers and booleans share one expected type.
    std::function<int(const Global&)> field;
    int expected;
};

class StoredSetting : public ::testing::TestWithParam<StoredCase> {};

}  // namespace

// Defaults must stay out of the file: a save that added music_volume=100, say, would break the
// comparison at the end.
TEST(ComfortSettings, AnOlderFileGivesTheDefaultsAndSavesUnchanged) {
    const TempDir dir;
    const auto path = dir.path() / "save.cfg";
    write_text_file(path, older_file());
    Global global(path);
    global.load_game();
    EXPECT_EQ(global.music_volume, 100);
    EXPECT_EQ(global.sfx_volume, 100);
    EXPECT_FALSE(global.reduced_motion);
    EXPECT_EQ(global.text_size, 0);
    // Asserted first, since a save that failed and left the file alone would let the comparison
    // below pass.
    ASSERT_TRUE(global.save_game());
    EXPECT_EQ(read_text_file(path), older_file());
}

TEST(ComfortSettings, ChangedSettingsAreSavedAndComeBackAndTheDefaultsLeaveTheFile) {
    const TempDir dir;
    const auto path = dir.path() / "save.cfg";
    write_text_file(path, older_file());
    {
        // This Global is gone before the file is read again, so the values below can only come
        // from the disk.
        Global global(path);
        global.load_game();
        global.music_volume = 35;
        global.sfx_volume = 0;
        global.reduced_motion = true;
        global.text_size = 2;
        ASSERT_TRUE(global.save_game());
    }
    // Read here without Global, to check the keys and types as stored. The fallbacks differ from
    // the expected values, so a missing key fails; for sfx_volume, 0 is told apart from absent by
    // -1.
    ConfigFile file;
    file.load(path);
    EXPECT_EQ(file.get_int("settings", "music_volume", -1), 35);
    EXPECT_EQ(file.get_int("settings", "sfx_volume", -1), 0);
    EXPECT_TRUE(file.get_bool("settings", "reduced_motion", false));
    EXPECT_EQ(file.get_int("settings", "text_size", -1), 2);

    Global again(path);
    again.load_game();
    EXPECT_EQ(again.music_volume, 35);
    EXPECT_EQ(again.sfx_volume, 0);
    EXPECT_TRUE(again.reduced_motion);
    EXPECT_EQ(again.text_size, 2);
    // Going back to the defaults has to remove the four keys again, not store them with their
    // default values.
    again.music_volume = 100;
    again.sfx_volume = 100;
    again.reduced_motion = false;
    again.text_size = 0;
    ASSERT_TRUE(again.save_game());
    EXPECT_EQ(read_text_file(path), older_file());
}

// The file holds just a player's name and the one line under test, so the other settings are
// absent while it is read.
TEST_P(StoredSetting, ReadsAsExpected) {
    const StoredCase& c = GetParam();
    const TempDir dir;
    const auto path = dir.path() / "save.cfg";
    write_text_file(
        path, std::string("[progress]\nplayer_username=\"pilot\"\n[settings]\n") + c.line + "\n");
    Global global(path);
    global.load_game();
    EXPECT_EQ(c.field(global), c.expected);
}

namespace {

int music(const Global& global) {
    return global.music_volume;
}
int sfx(const Global& global) {
    return global.sfx_volume;
}
int text_size(const Global& global) {
    return global.text_size;
}
// Gives the switch as 1 or 0, to fit the int that StoredCase expects.
int reduced(const Global& global) {
    return global.reduced_motion ? 1 : 0;
}

}  // namespace

// A whole number out of range goes to the nearest end, while a value of the wrong type gives the
// default: 50.0 and "50" are no integers, and 1 is no boolean. As 100 is both the top and the
// default of a volume, the rows that tell the two rules apart are music_volume=-4, which gives 0,
// and text_size=7, which gives 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, StoredSetting,
    ::testing::Values(StoredCase{"MusicHalf", "music_volume=50", music, 50},
                      StoredCase{"MusicAboveTheTopIsFull", "music_volume=180", music, 100},
                      StoredCase{"MusicBelowZeroIsSilent", "music_volume=-4", music, 0},
                      StoredCase{"MusicAsARealIsTheDefault", "music_volume=50.0", music, 100},
                      StoredCase{"MusicAsTextIsTheDefault", "music_volume=\"50\"", music, 100},
                      StoredCase{"EffectsSilent", "sfx_volume=0", sfx, 0},
                      StoredCase{"EffectsHugeIsTheDefault", "sfx_volume=99999999999", sfx, 100},
                      StoredCase{"ReducedMotionOn", "reduced_motion=true", reduced, 1},
                      StoredCase{"ReducedMotionAsANumberIsOff", "reduced_motion=1", reduced, 0},
                      StoredCase{"TextSizeLargest", "text_size=2", text_size, 2},
                      StoredCase{"TextSizeBeyondTheStepsIsTheLargest", "text_size=7", text_size, 2},
                      StoredCase{"TextSizeBelowIsTheFirst", "text_size=-1", text_size, 0},
                      StoredCase{"TextSizeAsTextIsTheFirst", "text_size=\"big\"", text_size, 0}),
    CaseName());
