/*
 * Runs the built inspect_models program on model files written to a temporary root and checks its
 * exit code and printed text. One test pins the whole output for two good models; the other covers
 * a missing file, a broken one, and a good one after a missing one.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/ModelFixtures.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace {

// Merging stderr into the output lets the tests check error messages and their position among the
// normal lines.
std::string run_tool(const std::filesystem::path& root, int& exit_code) {
    RunOptions options;
    options.program = std::filesystem::path(ZARVEL_BUILD_DIR) / "inspect_models";
    options.merge_stderr = true;
    const BinaryRun run = run_binary({"--root", root.string()}, options);
    exit_code = run.exit_code;
    return run.output;
}

}  // namespace

TEST(InspectModels, PrintsTreesAndCombinedBoxes) {
    const TempDir root;
    model_fixtures::box({1, 2.6f, 1}, {-0.5f, 0, -0.5f})
        .save(root.path() / "assets/models/Booster/Booster.glb");
    model_fixtures::nested().save(root.path() / "assets/models/GuardBlock/GuardBlock.glb");
    int code = -1;
    const std::string out = run_tool(root.path(), code);
    EXPECT_EQ(code, 0);
    // The nested model shows that parent transforms add up: Arm scales Tip's (1, 0, 0) to (2, 0,
    // 0), turns it 90 degrees about Y to (0, 0, -2) and lifts it to (0, 1, -2).
    EXPECT_EQ(out,
              "=== assets/models/Booster/Booster.glb ===\n"
              "Booster T=(0, 0, 0) R=(0, 0, 0) S=(1, 1, 1)\n"
              "  Box T=(0, 0, 0) R=(0, 0, 0) S=(1, 1, 1)\n"
              "COMBINED AABB pos=(-0.5, 0, -0.5) size=(1, 2.6, 1)\n"
              "\n"
              "=== assets/models/GuardBlock/GuardBlock.glb ===\n"
              "GuardBlock T=(0, 0, 0) R=(0, 0, 0) S=(1, 1, 1)\n"
              "  Base T=(0, 0, 0) R=(0, 0, 0) S=(1, 1, 1)\n"
              "    Arm T=(0, 1, 0) R=(0, 90, 0) S=(2, 2, 2)\n"
              "      Tip T=(1, 0, 0) R=(0, 0, 0) S=(1, 1, 1)\n"
              "COMBINED AABB pos=(0, 0, -3) size=(2, 2, 5)\n"
              "\n");
}

TEST(InspectModels, MissingOrBrokenModelIsReportedAndSkipped) {
    const TempDir root;
    GlbWriter::save_bytes(root.path() / "assets/models/GuardBlock/GuardBlock.glb",
                          model_fixtures::truncated());
    int code = -1;
    std::string out = run_tool(root.path(), code);
    // Models that fail to load do not change the exit code, so only the text tells of them.
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("FAIL load assets/models/Booster/Booster.glb\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FAIL load assets/models/GuardBlock/GuardBlock.glb\n"), std::string::npos)
        << out;

    // Position 0 means that nothing, not even a reason, is printed before this line.
    EXPECT_EQ(out.find("FAIL load assets/models/Booster/Booster.glb\n"), 0u)
        << "a missing file prints the FAIL line alone: " << out;
    // The match stops after the colon, leaving the wording of the reason open.
    EXPECT_NE(out.find("Model load failed: assets/models/GuardBlock/GuardBlock.glb: "),
              std::string::npos)
        << "a broken one says why: " << out;

    // The first missing, the second still inspected.
    model_fixtures::box(glm::vec3(1)).save(root.path() / "assets/models/GuardBlock/GuardBlock.glb");
    out = run_tool(root.path(), code);
    EXPECT_EQ(code, 0);
    const auto fail = out.find("FAIL load assets/models/Booster/Booster.glb\n");
    const auto next = out.find("=== assets/models/GuardBlock/GuardBlock.glb ===\n");
    // Both must be found before they are compared: npos is the largest value, so a missing second
    // heading would pass the order check.
    ASSERT_NE(fail, std::string::npos) << out;
    ASSERT_NE(next, std::string::npos) << out;
    EXPECT_LT(fail, next);
    EXPECT_NE(out.find("COMBINED AABB pos=(0, 0, 0) size=(1, 1, 1)\n"), std::string::npos) << out;
}
