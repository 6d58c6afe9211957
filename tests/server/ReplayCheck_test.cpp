// A replay check runs its checker as a child process: the verdict is read from its last
// line and exit status, and the child is bounded in CPU time and wall time and holds
// nothing of the server's. Small shell checkers stand in for the real one here (the
// protocol tests run that one) to show each way a child can end.
#include "server/replays/ReplayCheck.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/CaseName.h"
#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {
using Outcome = ReplayCheck::Verdict::Outcome;
using std::chrono::milliseconds;

struct CheckCase : NamedCase<CheckCase> {
    const char* script;  // the checker's body, run by /bin/sh
    std::size_t replay_bytes;
    ReplayCheck::Budget budget;
    Outcome outcome;
    std::string message;  // the verdict's message, whole
    std::int64_t score;
};

constexpr ReplayCheck::Budget USUAL{5, milliseconds(20000)};

class ReplayCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(ReplayCheckTest, EndsAsItsChildDid) {
    const CheckCase& c = GetParam();
    TempDir folder;
    const auto checker = folder.path() / "checker";
    write_text_file(checker, std::string("#!/bin/sh\n") + c.script + "\n");
    ::chmod(checker.c_str(), 0700);
    // A descriptor of the server's that is not close-on-exec, as a client's socket is.
    const int inherited = ::open("/dev/null", O_RDONLY);
    const std::atomic<bool> cancelled{false};

    const auto verdict =
        ReplayCheck::run(checker, std::string(c.replay_bytes, 'r'), c.budget, cancelled);
    ::close(inherited);
    EXPECT_EQ(verdict.outcome, c.outcome) << verdict.message;
    EXPECT_EQ(verdict.message, c.message);
    EXPECT_EQ(verdict.score, c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Children, ReplayCheckTest,
    testing::Values(
        CheckCase{{"AVerdictAfterTheWholeReplay"},
                  R"(echo "verified score=$(wc -c) coins=3")",
                  3u << 20,
                  USUAL,
                  Outcome::VERIFIED,
                  "verified score=3145728 coins=3",
                  3 << 20},
        CheckCase{{"AMismatchIsARejection"},
                  "cat >/dev/null; echo loading; echo 'mismatch at tick 7: it differs'; exit 1",
                  100,
                  USUAL,
                  Outcome::REJECTED,
                  "mismatch at tick 7: it differs",
                  0},
        CheckCase{{"AChildThatLeavesUnreadIsHeard"},
                  "echo 'not a Zarvel replay'; exit 2",
                  4u << 20,
                  USUAL,
                  Outcome::REJECTED,
                  "not a Zarvel replay",
                  0},
        CheckCase{{"ACheckPastItsCpuBudgetIsEnded"},
                  "while :; do :; done",
                  100,
                  {1, milliseconds(60000)},
                  Outcome::REJECTED,
                  "the run takes longer to check than this server allows",
                  0},
        CheckCase{{"ACheckPastItsDeadlineFailsToBeTriedAgain"},
                  "exec sleep 60",
                  100,
                  {5, milliseconds(300)},
                  Outcome::FAILED,
                  "the check did not end in time",
                  0},
        CheckCase{{"AChildThatLingersAfterItsAnswerIsEnded"},
                  "echo 'mismatch at tick 1: x'; exec 1>&-; exec sleep 60",
                  100,
                  {5, milliseconds(300)},
                  Outcome::FAILED,
                  "the check did not end in time",
                  0},
        CheckCase{{"AChildWithoutAVerdictFails"},
                  "exit 0",
                  100,
                  USUAL,
                  Outcome::FAILED,
                  "the replay checker gave no verdict",
                  0},
        CheckCase{{"TheChildHasOnlyItsThreeStandardDescriptors"},
                  "cat >/dev/null; echo $(ls /proc/self/fd); exit 1",
                  100,
                  USUAL,
                  Outcome::REJECTED,
                  "0 1 2 3",  // 3 is the listing's own
                  0}),
    CaseName());

TEST(ReplayCheck, AMissingCheckerFails) {
    const std::atomic<bool> cancelled{false};
    const auto verdict =
        ReplayCheck::run("/nonexistent/zarvel-replay-check", "r", USUAL, cancelled);
    EXPECT_EQ(verdict.outcome, Outcome::FAILED);
}
}  // namespace
