/*
 * Turns one sample replay into bytes and back, and checks that sound bytes give an equal replay
 * while faulty ones give a refusal with its kind and a one-line reason. The faults come in two
 * sorts. Some are made in the finished bytes, which then no longer match their checksum or length.
 * Others are made in the replay's fields before to_bytes() runs, so the checksum fits and only the
 * check of the contents can object. Both start from the same sample, which has to stay valid and
 * come out the same at each call.
 */
#include "game/Replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "game/GhostPath.h"
#include "game/ReplayEventWriter.h"
#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {

constexpr std::string_view BUILD = "zarvel sim-0123456789abcdef x86_64 GNU-12.2.0 bullet-324";

// A short daily run: steering, a throw and its arm, a fingerprint per tick.
Replay sample_replay() {
    Replay replay;
    replay.build_identity = BUILD;
    replay.recorded_at = 1783425600;
    replay.mode = Replay::Mode::DAILY;
    replay.daily_date = 20260707;
    replay.track_seed = 0x0123456789abcdefull;
    replay.track_draws = 4711;
    replay.ball_clock = 37.25;
    // A true rotation: 0.6 squared plus 0.8 squared is 1, so each group of three has length 1 and
    // they stand at right angles.
    replay.ball_basis = {0.6f, 0.0f, -0.8f, 0.0f, 1.0f, 0.0f, 0.8f, 0.0f, 0.6f};
    replay.ticks = 300;
    replay.score = 57;
    replay.coins = 6;
    ReplayEventWriter events(256);
    double target = 0.0;
    // Events are written in rising tick order, here 20 to 39, then 120, 130 and 250.
    for (std::uint32_t tick = 20; tick < 40; ++tick) {  // a key held for a third of a second
        // Takes the target before and after the tick, so the running value is kept alongside.
        // Twenty steps of 7/60 bring it to about 2.33, from where the steering at tick 250 sets
        // out.
        events.steer(tick, target, target + 7.0 / 60.0);
        target += 7.0 / 60.0;
    }
    events.throw_shield(120, 2.2f);
    events.arm(130);
    events.steer(250, target, -1.953125);
    replay.events = events.finish();
    GhostPath path;
    // Ticks count from 1, so 300 ticks give exactly 300 fingerprints, the last for z = -60.
    for (std::uint32_t tick = 1; tick <= replay.ticks; ++tick) {
        const glm::vec3 position(0.0f, 0.6f, -0.2f * tick);
        replay.fingerprints.push_back(
            Replay::position_fingerprint(position.x, position.y, position.z));
        // The path is sparser than the fingerprints: a point for the first tick and one for each
        // multiple of the interval. Loading compares its length with the run's, so this rule must
        // match the reader's.
        if (tick % GhostPath::INTERVAL == 0 || tick == 1) path.add(position);
    }
    replay.ghost_path = path.bytes();
    return replay;
}

// The bytes are made when the test runs, but the expected error text is built earlier, as the
// suite is registered.
struct RefusalCase {
    std::string name;
    std::function<std::string()> bytes;
    Replay::Refusal refusal;
    std::string error;  // a part of the line
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedReplay : public ::testing::TestWithParam<RefusalCase> {};

std::string sample_bytes() {
    return sample_replay().to_bytes();
}

// Works on its own copy. Flipping a bit always gives a different byte, whatever stood there, and
// leaves the length alone; the position must lie inside the bytes.
std::string flipped(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

}  // namespace

TEST(Replay, ReadsBackWhatWasWritten) {
    const Replay replay = sample_replay();
    const Replay::Loaded loaded = Replay::from_bytes(replay.to_bytes(), BUILD);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(*loaded.replay, replay);
}

TEST(Replay, AnEndlessRunOfAnyBuildLoadsWhenNoBuildIsAsked) {
    // The sample is a daily run, so its mode and date change together to make a consistent endless
    // one.
    Replay replay = sample_replay();
    replay.mode = Replay::Mode::ENDLESS;
    replay.daily_date = 0;
    replay.build_identity = "a build of next year";
    // With no build asked for, the foreign identity is no ground for refusal; the same replay read
    // with BUILD would be refused.
    const Replay::Loaded loaded = Replay::from_bytes(replay.to_bytes(), {});
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(*loaded.replay, replay);
}

TEST(Replay, ReadsAFile) {
    const TempDir dir;
    write_text_file(dir.path() / "run.zrp", sample_bytes());
    const Replay::Loaded loaded = Replay::read_file(dir.path() / "run.zrp", BUILD);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(*loaded.replay, sample_replay());

    // A file that cannot be opened comes back as a refusal like the others, with its own kind, so
    // callers have one way to handle failure.
    const Replay::Loaded missing = Replay::read_file(dir.path() / "gone.zrp", BUILD);
    EXPECT_EQ(missing.refusal, Replay::Refusal::UNREADABLE);
    EXPECT_NE(missing.error.find("cannot read it"), std::string::npos) << missing.error;
}

TEST(Replay, AChangedPositionChangesItsFingerprint) {
    // Not every change can (one byte), but the nearest neighbours of a float all do.
    const std::uint8_t at_rest = Replay::position_fingerprint(1.5f, 0.6f, -30.0f);
    // Each comparison adds 1 when the fingerprint differs, so a total of 3 means that all three
    // neighbours were told apart.
    int changed = 0;
    // The floats directly above and below -30, the smallest moves z can make; x gets one such step
    // after the loop.
    for (const float z : {std::nextafter(-30.0f, 0.0f), std::nextafter(-30.0f, -31.0f)}) {
        changed += Replay::position_fingerprint(1.5f, 0.6f, z) != at_rest;
    }
    changed += Replay::position_fingerprint(std::nextafter(1.5f, 2.0f), 0.6f, -30.0f) != at_rest;
    EXPECT_EQ(changed, 3);
}

TEST_P(RefusedReplay, GivesItsReasonInOneLine) {
    const RefusalCase& c = GetParam();
    const Replay::Loaded loaded = Replay::from_bytes(c.bytes(), BUILD);
    ASSERT_FALSE(loaded);
    // The kind is compared exactly, but the text only in part, so the wording around it may
    // change.
    EXPECT_EQ(loaded.refusal, c.refusal);
    EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
    EXPECT_EQ(loaded.error.find('\n'), std::string::npos) << loaded.error;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedReplay,
    ::testing::Values(
        RefusalCase{"Empty", [] { return std::string(); }, Replay::Refusal::TRUNCATED, "empty"},
        RefusalCase{"CutInsideTheMagic", [] { return sample_bytes().substr(0, 3); },
                    Replay::Refusal::TRUNCATED, "not even a whole header"},
        RefusalCase{"CutInTheMiddle",
                    [] {
                        const std::string bytes = sample_bytes();
                        // The header is whole here, so the reader knows the full length and the
                        // error can name it, unlike the cut after three bytes.
                        return bytes.substr(0, bytes.size() / 2);
                    },
                    Replay::Refusal::TRUNCATED, "of " + std::to_string(sample_bytes().size())},
        RefusalCase{"LastByteMissing",
                    [] {
                        std::string bytes = sample_bytes();
                        bytes.pop_back();
                        return bytes;
                    },
                    Replay::Refusal::TRUNCATED, "truncated"},
        RefusalCase{"OneFingerprintChanged",
                    [] { return flipped(sample_bytes(), sample_bytes().size() - 40); },
                    Replay::Refusal::WRONG_CHECKSUM, "wrong checksum"},
        RefusalCase{"ScoreChanged",
                    [] {
                        // The score sits 12 bytes before the events; flip one of its bits.
                        const std::string bytes = sample_bytes();
                        // Counted back from the end, as the build's name near the front varies in
                        // length. The section sizes come from a second sample equal to the encoded
                        // one; the 300 fingerprints, for instance, take 300 bytes. A change to the
                        // layout behind the score has to be followed here.
                        const Replay replay = sample_replay();
                        const std::size_t at = bytes.size() - 32 - replay.ghost_path.size() - 4 -
                                               replay.fingerprints.size() - replay.events.size() -
                                               12;
                        return flipped(bytes, at);
                    },
                    Replay::Refusal::WRONG_CHECKSUM, "changed or damaged"},
        RefusalCase{"ChecksumChanged",
                    [] { return flipped(sample_bytes(), sample_bytes().size() - 1); },
                    Replay::Refusal::WRONG_CHECKSUM, "wrong checksum"},
        RefusalCase{"NewerVersion",
                    [] {
                        std::string bytes = sample_bytes();
                        // The checksum is left as it was and no longer fits, yet the refusal
                        // expected is the version's. The version must therefore be judged before
                        // the checksum, or a newer file would be reported as damaged.
                        bytes[4] = 2;
                        return bytes;
                    },
                    Replay::Refusal::NEWER_VERSION, "replay format 2 is newer"},
        RefusalCase{"OtherBuild",
                    [] {
                        Replay replay = sample_replay();
                        replay.build_identity = "zarvel sim-fedcba9876543210 x86_64 GNU-12.2.0";
                        // Encoded after the change, so the checksum fits and the build alone is at
                        // fault.
                        return replay.to_bytes();
                    },
                    Replay::Refusal::OTHER_BUILD,
                    "recorded by another build (zarvel sim-fedcba9876543210 x86_64 GNU-12.2.0); "
                    "this one is zarvel sim-0123456789abcdef"},
        RefusalCase{"NotAReplay", [] { return std::string("[progress]\ncoins=3\n"); },
                    Replay::Refusal::NOT_A_REPLAY, "not a Zarvel replay"},
        RefusalCase{"BytesPastItsEnd", [] { return sample_bytes() + "more"; },
                    Replay::Refusal::MALFORMED, "the file has"},
        RefusalCase{"SignedButSteeredOffTheTrack",
                    [] {
                        Replay replay = sample_replay();
                        ReplayEventWriter events(16);
                        // The writer accepts this target, so the limit has to be enforced on
                        // reading; a matching checksum does not make the steering valid.
                        events.steer(5, 0.0, 20000.0);
                        replay.events = events.finish();
                        return replay.to_bytes();
                    },
                    Replay::Refusal::MALFORMED, "beyond the track's"},
        RefusalCase{"SignedButAFingerprintShort",
                    [] {
                        Replay replay = sample_replay();
                        // Leaves 299 fingerprints for 300 ticks, and the mismatch has to be found
                        // before playback looks for the last one.
                        replay.fingerprints.pop_back();
                        return replay.to_bytes();
                    },
                    Replay::Refusal::MALFORMED, "sections do not fit"},
        RefusalCase{"SignedButThePathOnePointShort",
                    [] {
                        Replay replay = sample_replay();
                        // The run still claims 300 ticks, so the path now ends too early for it.
                        replay.ghost_path.resize(replay.ghost_path.size() - 3);
                        return replay.to_bytes();
                    },
                    Replay::Refusal::MALFORMED, "a path that does not decode"},
        RefusalCase{"SignedButADailyRunWithoutADate",
                    [] {
                        Replay replay = sample_replay();
                        // The mode stays daily, and 0 is the date that an endless run carries.
                        replay.daily_date = 0;
                        return replay.to_bytes();
                    },
                    Replay::Refusal::MALFORMED, "daily date"}),
    [](const auto& info) { return info.param.name; });
