/*
 * Plays runs inside the test with a scripted pilot, then passes the files they recorded to the
 * game's binary and checks its exit status and printed lines. The fixture produces the runs, and
 * the verifying helper runs the binary on a file. Between those two steps some tests leave the
 * recording as it is, some decode it, alter an event and encode it again, and some spoil its
 * bytes. The expected status is 0 for a run that plays back the same, 1 for one that departs from
 * its recording, and 2 for a file or command line that is refused. The last tests need no recorded
 * run and start the binary directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "game/BuildIdentity.h"
#include "game/Replay.h"
#include "game/ReplayEventReader.h"
#include "game/ReplayEventWriter.h"
#include "support/FileUtil.h"
#include "support/HeadlessScene.h"
#include "support/PlayedRun.h"
#include "support/RunBinary.h"

namespace {

// The game as the binary runs it headless, with the player's runs recorded into the
// scene's data folder, and a pilot at the keys.
struct RecordedRuns : ::testing::Test {
    // Must stay the first member: the game is added to this scene's root and the input is built on
    // its tree, and members are initialised in the order they are declared.
    HeadlessScene scene;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    SyntheticInput input{scene.tree};

    // One run on the track the seed lays, played to its end.
    PlayedRun play(std::uint64_t seed, ScriptedPilot::Style style,
                   ScriptedPilot::Options options = {}) {
        // The game lives on from run to run within a test, so its generator is seeded again before
        // each one; otherwise a track would depend on the runs played before it.
        game.track_generator.rng().seed(seed);
        ScriptedPilot pilot(game, input, style, options);
        return PlayedRun::play(scene.runtime, game, &GameManager::start_endless, pilot);
    }
};

BinaryRun verify(const std::filesystem::path& replay) {
    return run_binary({"--headless", "--verify", replay.string()});
}

// Compared with the whole output, final newline included, so one extra printed line fails the test
// too.
std::string verified_line(const PlayedRun& run) {
    return "verified score=" + std::to_string(run.score) + " coins=" + std::to_string(run.coins) +
           "\n";
}

std::vector<ReplayEvent> events_of(const Replay& replay) {
    std::vector<ReplayEvent> events;
    // The reader stands on one event at a time: has_event() has to hold before event() is read,
    // and advance() comes after it. The events are stored apart from the run's length, so the
    // reader is given both.
    for (ReplayEventReader reader(replay.events, replay.ticks); reader.has_event();
         reader.advance())
        events.push_back(reader.event());
    return events;
}

// Encodes the events anew, in the order of the list, and replaces the replay's old ones. A kind
// added to ReplayEvent needs a branch of its own here, or its events drop out of the rewritten
// run.
void rewrite_events(Replay& replay, const std::vector<ReplayEvent>& events) {
    ReplayEventWriter writer;
    for (const ReplayEvent& event : events) {
        if (event.kind == ReplayEvent::Kind::STEER_BY) writer.steer_by(event.tick, event.steer);
        if (event.kind == ReplayEvent::Kind::STEER_TO) writer.steer_to(event.tick, event.steer);
        if (event.kind == ReplayEvent::Kind::THROW)
            writer.throw_shield(event.tick, event.throw_offset);
        if (event.kind == ReplayEvent::Kind::ARM) writer.arm(event.tick);
    }
    replay.events = writer.finish();
}

}  // namespace

TEST_F(RecordedRuns, SeedsOneToTwentyRecordedHeadlessVerifyWithTheirScoreAndCoins) {
    std::vector<PlayedRun> runs;
    // The runs share one game and so are played in turn; only the checks, each with its own call
    // of the binary, go side by side.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        runs.push_back(play(seed, ScriptedPilot::Style::LANE_SCRIPT));
        ASSERT_FALSE(runs.back().replay.empty()) << "seed " << seed;
    }
    // The async policy starts each check at once on its own thread. With the default policy a
    // check might wait for get() and the twenty would run one after another.
    std::vector<std::future<BinaryRun>> checks;
    for (const PlayedRun& run : runs)
        checks.push_back(std::async(std::launch::async, verify, run.replay));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Waits for this run's check, whichever finishes first. Results are taken in the order of
        // the runs, so index 0 belongs to seed 1.
        const BinaryRun check = checks[i].get();
        EXPECT_EQ(check.exit_code, 0) << "seed " << i + 1 << ": " << check.output << check.errors;
        EXPECT_EQ(check.output, verified_line(runs[i])) << "seed " << i + 1;
    }
}

TEST_F(RecordedRuns, ThrownAndArmedShieldsArePlayedBack) {
    // Tracks differ in their items: play until a run has thrown a shield that armed.
    for (std::uint64_t seed = 1; seed <= 80; ++seed) {
        const PlayedRun run = play(seed, ScriptedPilot::Style::AUTOPILOT,
                                   {.throw_shields = true, .last_tick = 60 * 40});
        const Replay::Loaded loaded = Replay::read_file(run.replay, BuildIdentity::simulation());
        ASSERT_TRUE(loaded) << loaded.error;
        // Both flags gather over the whole run: a shield thrown but never armed leaves armed
        // false, and the next seed is tried.
        bool thrown = false, armed = false;
        for (const ReplayEvent& event : events_of(*loaded.replay)) {
            thrown |= event.kind == ReplayEvent::Kind::THROW;
            armed |= event.kind == ReplayEvent::Kind::ARM;
        }
        if (!thrown || !armed) continue;
        // The first run with both events settles the test, and later seeds are not played.
        const BinaryRun check = verify(run.replay);
        EXPECT_EQ(check.exit_code, 0) << check.output << check.errors;
        EXPECT_EQ(check.output, verified_line(run));
        return;
    }
    // Reached when none of the 80 seeds gave both events. Without it the test would pass having
    // verified nothing.
    FAIL() << "no run threw a shield";
}

namespace {

// The pick is a function because the number of steering events is known only after the run is
// played. It must return an index below the count it is given.
struct ChangeCase {
    std::string name;
    // Which steering event to change, counted among them all.
    std::function<std::size_t(std::size_t count)> pick;
};

// GoogleTest finds this through the type's namespace and prints the case by name in failures,
// where it would otherwise dump the struct's bytes.
void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

// The fixture is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChangedSteering : public RecordedRuns, public ::testing::WithParamInterface<ChangeCase> {};

}  // namespace

TEST_P(ChangedSteering, IsCaughtAtTheTickItChangesThePosition) {
    const PlayedRun run = play(3, ScriptedPilot::Style::LANE_SCRIPT);
    Replay replay = *Replay::read_file(run.replay, BuildIdentity::simulation()).replay;
    std::vector<ReplayEvent> events = events_of(replay);
    // Holds positions in the full event list. If events 0 and 2 steer and event 1 is a throw, it
    // is {0, 2}, and a pick of 1 changes event 2.
    std::vector<std::size_t> steering;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].is_steering()) steering.push_back(i);
    }
    // With at least ten, the picks 0, 5 and count - 1 (9 or more) are three different events.
    ASSERT_GE(steering.size(), 10u);
    // A reference into the list, so the rewrite below sees the new value and the tick can still be
    // read for the expected message. The list must not grow or shrink in between.
    ReplayEvent& changed = events[steering[GetParam().pick(steering.size())]];
    // A quarter of a unit less far (a change or a value, toward 0 either way, so never
    // past the limit): the lateral spring pulls differently on that very tick.
    changed.steer += changed.steer > 0.0 ? -0.25 : 0.25;
    rewrite_events(replay, events);
    const std::filesystem::path edited = scene.data_home.path() / "edited.zrp";
    write_text_file(edited, replay.to_bytes());

    const BinaryRun check = verify(edited);
    // Status 1, not 2: the edited file was encoded afresh and loads, so the difference comes to
    // light only while it is played.
    EXPECT_EQ(check.exit_code, 1) << check.output << check.errors;
    EXPECT_EQ(check.output, "mismatch at tick " + std::to_string(changed.tick) +
                                ": the ball's position differs from the recording\n");
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, ChangedSteering,
    ::testing::Values(ChangeCase{"TheFirst", [](std::size_t) { return std::size_t{0}; }},
                      ChangeCase{"InsideAKeyHold", [](std::size_t) { return std::size_t{5}; }},
                      ChangeCase{"TheLast", [](std::size_t count) { return count - 1; }}),
    [](const auto& info) { return info.param.name; });

namespace {

// The edit gets the run both as raw bytes and decoded, and returns the bytes to write. Damage is
// done on the bytes, while a changed field goes through the replay and to_bytes().
struct RefusalCase {
    std::string name;
    std::function<std::string(const std::string& bytes, Replay replay)> edit;
    std::string reason;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedReplayFile : public RecordedRuns, public ::testing::WithParamInterface<RefusalCase> {};

}  // namespace

TEST_P(RefusedReplayFile, ExitsWithTwoAndSaysWhyInOneLine) {
    const PlayedRun run = play(5, ScriptedPilot::Style::LANE_SCRIPT);
    const std::string bytes = read_text_file(run.replay);
    const Replay replay = *Replay::from_bytes(bytes, BuildIdentity::simulation()).replay;
    const std::filesystem::path edited = scene.data_home.path() / "refused.zrp";
    write_text_file(edited, GetParam().edit(bytes, replay));

    const BinaryRun check = verify(edited);
    EXPECT_EQ(check.exit_code, 2);
    EXPECT_EQ(check.output, "");
    // Searching backwards from position 0 can match only at position 0, so this asks whether the
    // message begins with the path and the reason; what follows is free.
    EXPECT_EQ(check.errors.rfind("zarvel: " + edited.string() + ": " + GetParam().reason, 0), 0u)
        << check.errors;
    EXPECT_EQ(std::count(check.errors.begin(), check.errors.end(), '\n'), 1) << check.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedReplayFile,
    ::testing::Values(RefusalCase{"Truncated",
                                  [](const std::string& bytes, Replay) {
                                      return bytes.substr(0, bytes.size() - 9);
                                  },
                                  "truncated: "},
                      RefusalCase{"WrongChecksum",
                                  [](std::string bytes, Replay) {
                                      // Flips one bit and keeps the length, so the file cannot be
                                      // taken for a truncated one.
                                      bytes[bytes.size() / 2] ^= 0x01;
                                      return bytes;
                                  },
                                  "wrong checksum"},
                      RefusalCase{"NewerVersion",
                                  [](std::string bytes, Replay) {
                                      // The expected reason names format 2, so it has to be
                                      // changed along with Replay::VERSION.
                                      bytes[4] = static_cast<char>(Replay::VERSION + 1);
                                      return bytes;
                                  },
                                  "replay format 2 is newer than this game reads"},
                      RefusalCase{"AnotherBuild",
                                  [](const std::string&, Replay replay) {
                                      // Encoding the changed replay gives a file that is whole in
                                      // itself, leaving the build as the only ground for refusal.
                                      replay.build_identity =
                                          "zarvel sim-0000000000000000 x86_64 GNU-12.2.0";
                                      return replay.to_bytes();
                                  },
                                  "recorded by another build (zarvel sim-0000000000000000"}),
    [](const auto& info) { return info.param.name; });

TEST(ReplayFolder, TheScriptedModesAndVerifyingKeepNothing) {
    const TempDir data_home;
    RunOptions options;
    options.data_home = data_home.path();
    const BinaryRun autotest = run_binary({"--headless", "--autotest", "--seed", "4"}, options);
    // Asserted first, since a missing replay would prove nothing about a scripted run that had
    // failed.
    ASSERT_EQ(autotest.exit_code, 0);
    EXPECT_FALSE(
        std::filesystem::exists(data_home.path() / "zarvel" / "replays" / "run-00000001.zrp"));

    // Verifying reads nothing of the player's and writes nothing: not even a save file.
    const TempDir other_home;
    // A fresh folder, so that anything left by the autotest cannot show up in the listing.
    options.data_home = other_home.path();
    const BinaryRun refused = run_binary({"--headless", "--verify", "/nonexistent.zrp"}, options);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(list_directory(other_home.path()), "");
}

namespace {

// The text is looked for anywhere in the errors, because the usage is expected there as well.
struct LaunchCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string says;
};

void PrintTo(const LaunchCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplayLaunch : public ::testing::TestWithParam<LaunchCase> {};

}  // namespace

// These refusals rest on the arguments alone: the test creates no run.zrp for the binary to open.
TEST_P(ReplayLaunch, IsAMistakeThatSaysWhy) {
    const BinaryRun run = run_binary(GetParam().arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find(GetParam().says), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("usage: zarvel"), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ReplayLaunch,
    ::testing::Values(
        LaunchCase{"ReplayWithoutAFile", {"--replay"}, "--replay needs a replay file"},
        LaunchCase{
            "VerifyWithoutAFile", {"--headless", "--verify"}, "--verify needs a replay file"},
        LaunchCase{
            "ReplayHeadless", {"--headless", "--replay", "run.zrp"}, "--replay plays in a window"},
        LaunchCase{"ReplayWithAScriptedMode",
                   {"--verify", "run.zrp", "--autotest"},
                   "a replay plays on its own"},
        LaunchCase{"ReplayOnTheDailyTrack",
                   {"--replay", "run.zrp", "--daily"},
                   "a replay plays on its own"}),
    [](const auto& info) { return info.param.name; });
