/*
 * Saves small hand-made replays into a temporary folder and checks which of them the store keeps,
 * which it calls the best and how it numbers them. Each save takes the next number and then thins
 * out the folder, so the expected lists follow from the order and scores of the saves. A run stays
 * for being among the newest or for being a best one, and the tests set these two reasons against
 * each other. The rest covers foreign files, failed writes and the folder's place and permissions.
 */
#include "game/ReplayStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "game/GhostPath.h"
#include "support/FailingFileWriter.h"
#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {

// The stores are opened with the same build that the runs carry by default, so the runs count as
// playable by them.
constexpr std::string_view BUILD = "zarvel sim-0123456789abcdef x86_64 GNU-12.2.0 bullet-324";

// A date of 0 makes an endless run, any other a daily one. The small contents still have to fit
// together, two fingerprints for two ticks, because best() hands back a loaded replay.
Replay run(std::uint32_t score, std::uint32_t daily_date = 0, std::string_view build = BUILD) {
    Replay replay;
    replay.build_identity = build;
    replay.mode = daily_date ? Replay::Mode::DAILY : Replay::Mode::ENDLESS;
    replay.daily_date = daily_date;
    replay.ticks = 2;
    replay.score = score;
    replay.fingerprints = {1, 2};
    GhostPath path;
    path.add({0.0f, 0.6f, 0.0f});
    replay.ghost_path = path.bytes();
    return replay;
}

std::vector<std::uint64_t> numbers(const ReplayStore& store) {
    std::vector<std::uint64_t> out;
    for (const auto& stored : store.list())
        out.push_back(stored.number);
    return out;
}

// Both ends count, highest first as the store lists them: range(21, 40) is 40, 39 and so on to 21,
// twenty numbers. The lower end must be above 0, since an unsigned n never falls below 0 and the
// loop would not end.
std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t n = to; n >= from; --n)
        out.push_back(n);
    return out;
}

}  // namespace

TEST(ReplayStore, KeepsTheNewestTwentyTheBestEndlessRunAndTheBestOfTheLatestDay) {
    const TempDir dir;
    ReplayStore store(dir.path(), std::string(BUILD));
    // Run 3 is the best endless run, run 5 the best of 2026-07-06, run 8 the best of
    // 2026-07-07; runs 9 to 40 score less than all of them.
    const std::vector<Replay> early = {run(40),
                                       run(90),
                                       run(500),
                                       run(80, 20260706),
                                       run(900, 20260706),
                                       run(10, 20260707),
                                       run(10, 20260707),
                                       run(300, 20260707)};
    for (const Replay& replay : early)
        ASSERT_TRUE(store.save(replay));
    // Runs 9 to 40: even i gives an endless run, odd i one of the latest day.
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(store.save(run(5, i % 2 ? 20260707 : 0)));

    // The newest twenty, then the two older runs kept for their scores. Run 5 scored 900 but goes,
    // as its day is no longer the latest.
    std::vector<std::uint64_t> expected = range(21, 40);
    expected.push_back(8);
    expected.push_back(3);
    EXPECT_EQ(numbers(store), expected);
    EXPECT_EQ(store.best(Replay::Mode::ENDLESS)->replay->score, 500u);
    EXPECT_EQ(store.best(Replay::Mode::DAILY, 20260707)->replay->score, 300u);
    EXPECT_FALSE(store.best(Replay::Mode::DAILY, 20260706));
}

TEST(ReplayStore, AmongEqualScoresTheEarlierRunIsTheBest) {
    const TempDir dir;
    ReplayStore store(dir.path(), std::string(BUILD));
    for (int i = 0; i < 3; ++i)
        store.save(run(70));
    EXPECT_EQ(store.best(Replay::Mode::ENDLESS)->number, 1u);
    EXPECT_EQ(store.best(Replay::Mode::ENDLESS)->path, dir.path() / "run-00000001.zrp");
}

TEST(ReplayStore, OnlyRunsThisBuildCanPlayCountAsTheBest) {
    const TempDir dir;
    ReplayStore store(dir.path(), std::string(BUILD));
    store.save(run(9000, 0, "an older build"));
    store.save(run(12));
    EXPECT_EQ(store.best(Replay::Mode::ENDLESS)->replay->score, 12u);
    // Once it is no longer among the newest, the other build's run goes.
    for (std::size_t i = 0; i < ReplayStore::KEEP_LATEST; ++i)
        store.save(run(1));
    // Twenty more saves make runs 3 to 22 the newest. Run 2 stays as this build's best with 12
    // points, and run 1 goes despite its 9000.
    EXPECT_EQ(numbers(store),
              (std::vector<std::uint64_t>{22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12,
                                          11, 10, 9,  8,  7,  6,  5,  4,  3,  2}));
}

TEST(ReplayStore, LeavesFilesThatAreNotItsRunsAlone) {
    const TempDir dir;
    write_text_file(dir.path() / "notes.txt", "mine");
    write_text_file(dir.path() / "run-latest.zrp", "not a number");
    write_text_file(dir.path() / "run-00000007.zrp", "damaged");
    ReplayStore store(dir.path(), std::string(BUILD));
    // One save more than the store keeps as newest: runs 8 to 28, of which 9 to 28 are the newest
    // twenty.
    for (std::size_t i = 0; i <= ReplayStore::KEEP_LATEST; ++i)
        store.save(run(3));
    // Numbers go on after the damaged run 7, which is old enough to go; run 8 stays as
    // the first of the equal best.
    std::vector<std::uint64_t> expected = range(9, 28);
    expected.push_back(8);
    EXPECT_EQ(numbers(store), expected);
    EXPECT_EQ(read_text_file(dir.path() / "notes.txt"), "mine");
    EXPECT_EQ(read_text_file(dir.path() / "run-latest.zrp"), "not a number");
}

TEST(ReplayStore, AFailedWriteChangesNothing) {
    const TempDir dir;
    FailingFileWriter writer;
    ReplayStore store(dir.path(), std::string(BUILD), writer);
    for (std::size_t i = 0; i < ReplayStore::KEEP_LATEST; ++i)
        store.save(run(3));
    // The folder is full here, so a save that went through would show: run 21 with 800 points
    // would come in as the new best and run 1 would go.
    const std::string before = list_directory(dir.path());
    for (const auto step : {FailingFileWriter::Step::WRITE, FailingFileWriter::Step::SYNC,
                            FailingFileWriter::Step::REPLACE}) {
        // Set after the store was given the writer, so the test relies on the store using this
        // very object. The writer is declared before the store and outlives it.
        writer.fail_at = step;
        EXPECT_FALSE(store.save(run(800)));
        EXPECT_EQ(list_directory(dir.path()), before);
    }
}

TEST(ReplayStore, TheFolderIsUnderTheDataHomeAndPrivate) {
    const TempDir home;
    const ScopedEnv data_home("XDG_DATA_HOME", home.path().string());
    const std::filesystem::path folder = ReplayStore::default_directory();
    EXPECT_EQ(folder, home.path() / "zarvel" / "replays");
    struct stat info {};
    // Nothing but default_directory() was called on the new home, so finding the folder here shows
    // that the call also creates it.
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask strips the file type and leaves the permission bits: all for the owner, none for
    // group and others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
