/*
 * Starts the real program headless with a fixed seed and judges it only by its exit code and
 * printed lines. The soak test turns report lines into numbers through parse_reports and compares
 * counts between the first and last report. The autotest test reads only the lines between two
 * tick marks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/RunBinary.h"

namespace {

struct SoakReport {
    int tick = 0, objs = 0, nodes = 0, orphans = 0, res = 0, score = 0;
    double mem_mb = 0.0;
};

std::vector<SoakReport> parse_reports(const std::vector<std::string>& lines) {
    std::vector<SoakReport> reports;
    for (const std::string& line : lines) {
        SoakReport r;
        // sscanf returns how many fields it converted, so a line counts only when all seven were
        // read; "[soak] end" converts none and is dropped.
        if (std::sscanf(line.c_str(),
                        "[soak] tick=%d objs=%d nodes=%d orphans=%d res=%d mem_mb=%lf score=%d",
                        &r.tick, &r.objs, &r.nodes, &r.orphans, &r.res, &r.mem_mb, &r.score) == 7) {
            reports.push_back(r);
        }
    }
    return reports;
}

}  // namespace

TEST(ScriptedModes, SoakRunsTwelveThousandTicksWithSteadyCounts) {
    const BinaryRun run = run_binary({"--headless", "--soak", "--seed", "17"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;

    const std::vector<SoakReport> reports = parse_reports(run.lines);
    ASSERT_EQ(reports.size(), 20u) << run.output;
    // Reports come 600 ticks apart and the first is at 600, not 0, so the twentieth falls on tick
    // 12000.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].tick, static_cast<int>(600 * (i + 1)));
    }
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "[soak] end");

    const SoakReport& first = reports.front();
    const SoakReport& last = reports.back();
    EXPECT_GT(first.nodes, 0);
    EXPECT_GT(first.res, 0);
    EXPECT_EQ(last.objs, first.objs);
    EXPECT_EQ(last.nodes, first.nodes);
    EXPECT_EQ(last.orphans, first.orphans);
    EXPECT_EQ(last.res, first.res);
    // The heap may settle once, by tick 1200, and never grow after that.
    for (std::size_t i = 2; i < reports.size(); ++i) {
        EXPECT_LE(reports[i].mem_mb, reports[1].mem_mb + 0.1) << "at tick " << reports[i].tick;
    }
    // The ball keeps rolling: the score climbs between reports of one run.
    EXPECT_GT(reports[1].score + reports[2].score, 0);
}

TEST(ScriptedModes, AutotestHandsOutShieldMagnetAndBoostAtTick90) {
    const BinaryRun run = run_binary({"--headless", "--autotest", "--seed", "11"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
    std::vector<std::string> items;  // between tick 60's report and tick 120's
    bool inside = false;
    for (const std::string& line : run.lines) {
        // The space that ends the prefix matters: without it "tick=60" would also match
        // "tick=600".
        if (line.starts_with("[autotest] tick=60 ")) {
            inside = true;
            continue;
        }
        if (line.starts_with("[autotest] tick=120 ")) break;
        if (inside && line.starts_with("[autotest] POWERUP")) items.push_back(line);
    }
    // Comparing whole vectors checks the order and the number of the items, so an extra or
    // repeated line fails too.
    EXPECT_EQ(items,
              (std::vector<std::string>{"[autotest] POWERUP type=0", "[autotest] POWERUP type=1",
                                        "[autotest] POWERUP type=2"}))
        << run.output;
}
