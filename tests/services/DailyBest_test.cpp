#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/ConfigFile.h"
#include "services/Global.h"
#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {

// A save file from before the daily track and the ghost, as the store writes it.
std::string older_file() {
    return read_text_file(std::filesystem::path(ZARVEL_TEST_FIXTURES) / "config_corpus" /
                          "save.cfg");
}

// A save file of the older kind in a folder of its own.
struct OlderSave {
    TempDir dir;
    std::filesystem::path path = dir.path() / "save.cfg";
    OlderSave() { write_text_file(path, older_file()); }

    std::unique_ptr<Global> load() const {
        auto global = std::make_unique<Global>(path);
        global->load_game();
        return global;
    }
};

}  // namespace

TEST(DailyBest, AnOlderFileReadsAsNoDailyBestAndSavesUnchanged) {
    const OlderSave save;
    const auto global = save.load();
    EXPECT_EQ(global->daily_best_date, 0);
    EXPECT_EQ(global->daily_best_score, 0);
    EXPECT_FALSE(global->ghost_in_endless);
    EXPECT_EQ(global->high_score, 512);
    ASSERT_TRUE(global->save_game());
    EXPECT_EQ(read_text_file(save.path), older_file());
}

TEST(DailyBest, TheDaysBestAndTheGhostSettingGoAndComeBack) {
    const OlderSave save;
    {
        const auto global = save.load();
        global->daily_best_date = 20260707;
        global->daily_best_score = 212;
        global->ghost_in_endless = true;
        ASSERT_TRUE(global->save_game());
    }
    const auto again = save.load();
    EXPECT_EQ(again->daily_best_date, 20260707);
    EXPECT_EQ(again->daily_best_score, 212);
    EXPECT_TRUE(again->ghost_in_endless);
    EXPECT_EQ(again->high_score, 512);  // beside the endless record, which stays

    // Off again: the setting leaves the file as it was before.
    again->ghost_in_endless = false;
    ASSERT_TRUE(again->save_game());
    ConfigFile file;
    ASSERT_EQ(file.load(save.path), ConfigFile::LoadResult::LOADED);
    EXPECT_FALSE(file.has_key("settings", "ghost"));
    EXPECT_EQ(file.get_int("progress", "daily_best_score"), 212);
}

TEST(DailyBest, AScoreWithoutItsDayIsNoBest) {
    const OlderSave save;
    ConfigFile file;
    ASSERT_EQ(file.load(save.path), ConfigFile::LoadResult::LOADED);
    file.set_int("progress", "daily_best_score", 999);
    ASSERT_TRUE(file.save(save.path));
    const auto global = save.load();
    EXPECT_EQ(global->daily_best_date, 0);
    EXPECT_EQ(global->daily_best_score, 0);
}
