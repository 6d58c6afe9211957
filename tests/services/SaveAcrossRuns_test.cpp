// The real binary, run after run on one data directory: the save file carries the
// player name and the purse from one run into the next.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "engine/platform/ConfigFile.h"
#include "support/FileUtil.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace {

struct AutotestRun : BinaryRun {
    std::optional<int> run_coins;  // from the "[autotest] DIED" line
};

// Seeded, so the track and therefore the run are the same every time.
AutotestRun run_autotest(const std::filesystem::path& data_home) {
    RunOptions options;
    options.data_home = data_home;
    options.merge_stderr = true;
    AutotestRun run{run_binary({"--headless", "--autotest", "--seed", "3"}, options), std::nullopt};
    static const std::regex died(R"(\[autotest\] DIED score=\d+ coins=(\d+) record=)");
    std::smatch match;
    if (std::regex_search(run.output, match, died)) run.run_coins = std::stoi(match[1]);
    return run;
}

ConfigFile load(const std::filesystem::path& path) {
    ConfigFile file;
    EXPECT_EQ(file.load(path), ConfigFile::LoadResult::LOADED) << read_text_file(path);
    return file;
}

}  // namespace

TEST(SaveAcrossRuns, TwoAutotestRunsKeepTheNameAndAddUpTheCoins) {
    TempDir data_home;
    const auto save_path = data_home.path() / "zarvel" / "save.cfg";

    const AutotestRun first = run_autotest(data_home.path());
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_TRUE(first.run_coins) << first.output;
    const ConfigFile after_first = load(save_path);
    const std::string name = after_first.get_text("progress", "player_username");
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(after_first.get_int("progress", "coins", -1), *first.run_coins);
    EXPECT_GT(after_first.get_int("progress", "high_score", -1), 0);

    const AutotestRun second = run_autotest(data_home.path());
    ASSERT_EQ(second.exit_code, 0) << second.output;
    ASSERT_TRUE(second.run_coins) << second.output;
    const ConfigFile after_second = load(save_path);
    EXPECT_EQ(after_second.get_text("progress", "player_username"), name);
    EXPECT_EQ(after_second.get_int("progress", "coins", -1), *first.run_coins + *second.run_coins);
    EXPECT_GE(after_second.get_int("progress", "high_score", -1),
              after_first.get_int("progress", "high_score", -1));
}

TEST(SaveAcrossRuns, ARunBanksIntoTheStoredPurseAndKeepsEverythingElse) {
    TempDir data_home;
    std::filesystem::create_directory(data_home.path() / "zarvel");
    const auto save_path = data_home.path() / "zarvel" / "save.cfg";
    write_text_file(save_path,
                    "[progress]\nhigh_score=100000\ncoins=40\nactive_skin=\"ruby\"\n"
                    "owned_skins=[\"ruby\",\"retired\"]\nplayer_username=\"بازیکن \\\"1\\\"\"\n\n"
                    "[settings]\nmusic_muted=true\nsfx_muted=true\ncontrol_mode=\"gyro\"\n"
                    "drag_sensitivity=1.7\ngyro_sensitivity=0.5\n\n"
                    "[mods]\nkept=[\"x\"]\n");

    const AutotestRun run = run_autotest(data_home.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(run.run_coins) << run.output;
    const ConfigFile saved = load(save_path);
    EXPECT_EQ(saved.get_int("progress", "coins", -1), 40 + *run.run_coins);
    EXPECT_EQ(saved.get_int("progress", "high_score", -1), 100000) << "not a new record";
    EXPECT_EQ(saved.get_text("progress", "player_username"), "بازیکن \"1\"");
    EXPECT_EQ(saved.get_text_list("progress", "owned_skins"),
              (std::vector<std::string>{"ruby", "retired"}));
    // The script wears other skins without saving; the save at the end stores the one
    // then active: "neon" from tick 310 on, and this run lives until it steers off.
    ASSERT_NE(run.output.find("[autotest] STEER_OFF_EDGE"), std::string::npos) << run.output;
    EXPECT_EQ(saved.get_text("progress", "active_skin"), "neon");
    EXPECT_TRUE(saved.get_bool("settings", "music_muted", false));
    EXPECT_TRUE(saved.get_bool("settings", "sfx_muted", false));
    EXPECT_EQ(saved.get_text("settings", "control_mode"), "gyro");
    EXPECT_EQ(saved.get_real("settings", "drag_sensitivity"), 1.7);
    EXPECT_EQ(saved.get_real("settings", "gyro_sensitivity"), 0.5);
    EXPECT_EQ(saved.get_text_list("mods", "kept"), (std::vector<std::string>{"x"}));
}

// Banking into a purse already at the largest int keeps it there, never wrapping
// round to a debt.
TEST(SaveAcrossRuns, AFullPurseStaysFull) {
    TempDir data_home;
    std::filesystem::create_directory(data_home.path() / "zarvel");
    const auto save_path = data_home.path() / "zarvel" / "save.cfg";
    write_text_file(save_path, "[progress]\ncoins=2147483647\nplayer_username=\"Nova\"\n");

    const AutotestRun run = run_autotest(data_home.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_GT(run.run_coins.value_or(0), 0) << run.output;
    EXPECT_EQ(load(save_path).get_int("progress", "coins", -1), 2147483647);
}
