// The screenshot mode of the real program in a window under Xvfb: nine captures of
// the menu, the shop, a run with its effects, the pause panel and the result panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FileUtil.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The screens by name, in the order the mode takes them.
const std::vector<std::string> SHOTS = {"01_menu",   "02_shop",  "03_gameplay",
                                        "04_shield", "05_boost", "06_fantom",
                                        "07_speed",  "08_pause", "09_gameover"};

// A resource root of its own (the layouts and the fonts), so the captures land in a
// folder the test owns.
fs::path copy_of_the_resource_root(const fs::path& into) {
    const fs::path source(ZARVEL_SOURCE_ROOT);
    for (const char* folder : {"scenes", "assets"})
        fs::copy(source / folder, into / folder, fs::copy_options::recursive);
    return into;
}

}  // namespace

TEST(ShotsMode, WritesTheNineScreensAtThePortraitSizePrintsThemAndQuits) {
    const TempDir top;
    const fs::path root = copy_of_the_resource_root(top.path());
    RunOptions options;
    options.set_env = {{"ZARVEL_DATA_DIR", root.string()}};
    const BinaryRun run = run_binary({"--shots"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;

    std::vector<std::string> lines;
    for (const std::string& line : run.lines) {
        if (line.rfind("[shots] ", 0) == 0) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), SHOTS.size() + 2) << run.output;
    EXPECT_EQ(lines.front().rfind("[shots] window=(1080, 1920) viewport=(1080, 1920) screen=(", 0),
              0u)
        << lines.front();
    for (std::size_t i = 0; i < SHOTS.size(); ++i) {
        EXPECT_EQ(lines[i + 1], "[shots] saved " + SHOTS[i] + "  1080x1920");
        const fs::path file = root / "shots" / (SHOTS[i] + ".png");
        const auto [width, height] = png_size(file);
        EXPECT_EQ(width, 1080u) << file;
        EXPECT_EQ(height, 1920u) << file;
    }
    EXPECT_EQ(lines.back(), "[shots] done");
}
