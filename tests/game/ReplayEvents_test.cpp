/*
 * Round-trips steering targets, throws and arms through the replay's byte stream, and checks that
 * damaged streams are refused with the right reason. Lists of happenings, built by hand or by
 * key_hold and drag, go through encode to the writer, and mismatch reads the bytes back beside the
 * same list. Comparison is by bit pattern, since a replay that differs in the last bit of a target
 * would no longer be the same run. The bad streams are mostly put together byte by byte with head
 * and with_bits and given to the reader's check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "game/ReplayEventReader.h"
#include "game/ReplayEventWriter.h"

namespace {

using Kind = ReplayEvent::Kind;
constexpr double LIMIT = ReplayEvent::STEER_LIMIT;

// What a recorder hands the writer: a steering target and where the ball had left it,
// or a throw, or an arm.
struct Happening {
    enum class What { STEER, THROW, ARM } what;
    std::uint32_t tick;
    // The target just before this steering, which may differ from the last value sent because the
    // ball can shift it in between. The stream may hold a mere change, so playback needs the same
    // base to reach the value.
    double base = 0.0;
    double value = 0.0;
    float offset = 0.0f;
};

Happening steer(std::uint32_t tick, double base, double value) {
    return {Happening::What::STEER, tick, base, value};
}
Happening thrown(std::uint32_t tick, float offset) {
    return {Happening::What::THROW, tick, 0.0, 0.0, offset};
}
Happening armed(std::uint32_t tick) {
    return {Happening::What::ARM, tick};
}

// The happenings must come in tick order, and within a tick the steering goes last, as the reader
// refuses any event after it.
std::vector<std::uint8_t> encode(const std::vector<Happening>& happenings) {
    ReplayEventWriter writer(64);
    for (const Happening& h : happenings) {
        if (h.what == Happening::What::STEER) writer.steer(h.tick, h.base, h.value);
        if (h.what == Happening::What::THROW) writer.throw_shield(h.tick, h.offset);
        if (h.what == Happening::What::ARM) writer.arm(h.tick);
    }
    return writer.finish();
}

// Comparing doubles with == would take 0.0 and -0.0 for equal; their bit patterns differ.
std::uint64_t bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Plays the stream back against the bases the ball had left, as the replay player
// does; empty when every target, throw and arm comes back bit for bit at its tick.
std::string mismatch(const std::vector<std::uint8_t>& bytes, const std::vector<Happening>& sent) {
    // The reader needs the run's last tick and refuses events beyond it; an empty list has none,
    // so 1 stands in.
    ReplayEventReader reader(bytes, sent.empty() ? 1 : sent.back().tick);
    std::size_t i = 0;
    for (; reader.has_event(); reader.advance(), ++i) {
        // Checked before indexing, so a stream with too many events gives a message and not a read
        // past the end of the list.
        if (i >= sent.size()) return "more events than were written";
        const ReplayEvent& event = reader.event();
        const Happening& h = sent[i];
        const std::string at = "event " + std::to_string(i) + ": ";
        if (event.tick != h.tick) return at + "tick " + std::to_string(event.tick);
        switch (h.what) {
            case Happening::What::STEER: {
                if (!event.is_steering()) return at + "not a steering value";
                // A relative event is added to the base in the same double arithmetic as at
                // recording; an absolute one is the target itself.
                const double value =
                    event.kind == Kind::STEER_BY ? h.base + event.steer : event.steer;
                if (bits(value) != bits(h.value)) return at + "another value";
                break;
            }
            case Happening::What::THROW:
                if (event.kind != Kind::THROW || std::bit_cast<std::uint32_t>(event.throw_offset) !=
                                                     std::bit_cast<std::uint32_t>(h.offset)) {
                    return at + "not that throw";
                }
                break;
            case Happening::What::ARM:
                if (event.kind != Kind::ARM) return at + "not an arm";
                break;
        }
    }
    // A faulty stream ends the loop like a finished one, so the error is looked at first;
    // otherwise it would be reported as missing events.
    if (!reader.error().empty()) return reader.error();
    return i == sent.size() ? "" : "fewer events than were written";
}

// A key held: the target moves as the input controller moves it, 7 units a second
// within the limit, from `start`; every `shift_every` ticks the ball's own frame
// re-sync has moved it a little before the key does.
std::vector<Happening> key_hold(std::uint32_t from, int ticks, double start, double way,
                                int shift_every = 0) {
    std::vector<Happening> out;
    double target = start;
    for (int i = 0; i < ticks; ++i) {
        // The shift itself is not recorded; it shows up as a base that differs from the value
        // before. With 7 it comes at i = 6, 13, 20 and so on.
        if (shift_every && i % shift_every == shift_every - 1) target += 0.0123456789 * way;
        const double next = std::clamp(target + way * 7.0 * (1.0 / 60.0), -LIMIT, LIMIT);
        // At the limit the key changes nothing and no event is made. A shift there pushes the
        // target slightly past the limit, and the clamp back to it does make an event.
        if (next == target) continue;
        out.push_back(steer(from + i, target, next));
        target = next;
    }
    return out;
}

// A drag of a few pixels a tick across a 1280-pixel view.
std::vector<Happening> drag(std::uint32_t from, int ticks, double start) {
    std::vector<Happening> out;
    double target = start;
    const double pixels[] = {1, 2, 2, 3, 1, -1, 4, 2};
    for (int i = 0; i < ticks; ++i) {
        // One pixel moves the target by 1 / 1280 * 7.2 * 2.6, about 0.0146. Unlike the key hold, a
        // drag gives an event on every tick, even where the clamp leaves the target unchanged.
        const double next = std::clamp(target + pixels[i % 8] / 1280.0 * 7.2 * 2.6, -LIMIT, LIMIT);
        out.push_back(steer(from + i, target, next));
        target = next;
    }
    return out;
}

// The ticks of b must not lie before those of a; nothing is sorted here.
std::vector<Happening> joined(std::vector<Happening> a, const std::vector<Happening>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct StreamCase {
    std::string name;
    std::vector<Happening> happenings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; failures then show the name and not a dump of the fields.
void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class EventStream : public ::testing::TestWithParam<StreamCase> {};

}  // namespace

TEST_P(EventStream, PlaysBackWhatWasWrittenBitForBit) {
    EXPECT_EQ(mismatch(encode(GetParam().happenings), GetParam().happenings), "");
}

// Several cases cannot be stored as a change. From 0.3 to 1e-30 the difference rounds to -0.3, and
// 0.3 - 0.3 gives 0, not 1e-30; from 0.5 to -0.0 the sum gives +0.0. The writer has to notice this
// and store the value itself.
INSTANTIATE_TEST_SUITE_P(
    Runs, EventStream,
    ::
        testing::Values(StreamCase{"Nothing", {}},
                        StreamCase{"KeyHeldRightThenLeft", joined(key_hold(1, 200, 0.0, 1.0),
                                                                  key_hold(201, 200, LIMIT, -1.0))},
                        StreamCase{"KeyHeldThroughTheBallsOwnShifts",
                                   key_hold(10, 300, -5.0, 1.0, 7)},
                        StreamCase{"Drag", joined(drag(3, 90, 0.3), drag(200, 40, -4.1))},
                        StreamCase{"ThrowArmAndSteerOnOneTick",
                                   {steer(1, 0.0, 0.25), armed(7), thrown(7, -2.25f),
                                    steer(7, 0.25, 0.5), steer(8, 0.5, 0.75)}},
                        StreamCase{"ThrowsAndArmsAmidAHold",
                                   [] {
                                       // Ten ticks from 0 end near 1.17, well inside the limit, so
                                       // there are exactly ten events and out[9] is the last of
                                       // them.
                                       auto out = key_hold(1, 10, 0.0, 1.0);
                                       // Shares tick 11 with the first steering of the second hold
                                       // and must come before it.
                                       out.push_back(thrown(11, 1.0f));
                                       out = joined(out, key_hold(11, 10, out[9].value, 1.0));
                                       out.push_back(armed(30));
                                       out.push_back(armed(30));
                                       // Negative zero checks that a throw's offset keeps its sign
                                       // bit as well.
                                       out.push_back(thrown(31, -0.0f));
                                       return out;
                                   }()},
                        StreamCase{"FromLimitToLimitAfterALongGap",
                                   {steer(1, 0.0, -LIMIT), steer(200000, -LIMIT, LIMIT),
                                    steer(200001, 3.0, 0.0)}},
                        StreamCase{"TheSignOfZero",
                                   {steer(1, 0.0, -0.0), steer(2, -0.0, 0.0), steer(3, 0.5, -0.0)}},
                        StreamCase{
                            "ChangesThatDoNotAddUp",
                            {steer(1, 0.1, 5.3), steer(2, 1e-17, 0.3), steer(3, 0.3, 1e-30)}},
                        StreamCase{
                            "MoreChangesThanItKeeps",
                            [] {
                                std::vector<Happening> out;
                                double target = 0.0;
                                for (std::uint32_t tick = 1; tick <= 100; ++tick) {
                                    // The step runs through 23 sizes, 0.026, 0.039 and so on up to
                                    // 0.299, then 0.013, and fmod turns a target past 5 into a
                                    // large jump back. Rounding varies the differences further, so
                                    // the writer meets many distinct changes.
                                    const double next =
                                        std::fmod(target + 0.013 * (tick % 23 + 1), 5.0);
                                    out.push_back(steer(tick, target, next));
                                    target = next;
                                }
                                return out;
                            }()}),
    [](const auto& info) { return info.param.name; });

TEST(EventStream, AHeldKeyFoldsIntoAFewRecordsEvenThroughTheBallsOwnShifts) {
    // Ten seconds right, ten seconds left: a record where the value crosses a power of
    // two, the ticks between folded; the ball's own shifts on the way change nothing.
    const auto happenings =
        joined(key_hold(1, 600, -LIMIT, 1.0, 11), key_hold(601, 600, LIMIT, -1.0, 13));
    // Makes the size bound mean something: more than 180 events in at most 150 bytes is less than
    // a byte each, which needs folding.
    ASSERT_GT(happenings.size(), 180u);
    EXPECT_LE(encode(happenings).size(), 150u);
}

TEST(EventStream, ADragTakesAByteOrTwoATick) {
    const auto happenings = drag(1, 600, -4.0);
    EXPECT_LE(encode(happenings).size(), happenings.size() * 2);
}

// The steering after clear is at tick 1, earlier than the throw already written at tick 2, so
// clear has to reset the writer's tick along with its bytes.
TEST(EventStream, AnEmptiedWriterStartsAfresh) {
    ReplayEventWriter writer(64);
    writer.steer(1, 0.0, 0.5);
    writer.throw_shield(2, 1.5f);
    writer.clear();
    writer.steer(1, 0.0, 0.125);
    EXPECT_EQ(mismatch(writer.finish(), {steer(1, 0.0, 0.125)}), "");
}

namespace {

struct BadStreamCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t last_tick;
    std::string error;
};

void PrintTo(const BadStreamCase& c, std::ostream* out) {
    *out << c.name;
}

class BadEventStream : public ::testing::TestWithParam<BadStreamCase> {};

// A record head: the kind in the low three bits, the argument above.
std::uint8_t head(unsigned kind, unsigned argument) {
    return static_cast<std::uint8_t>(argument << 3 | kind);
}

// Appends the lowest n bytes of the pattern, low byte first: 8 for a double, 4 for a float. More
// than 8 would shift by the full width of the type, which is undefined.
std::vector<std::uint8_t> with_bits(std::vector<std::uint8_t> bytes, std::uint64_t bits, int n) {
    for (int i = 0; i < n; ++i)
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return bytes;
}

// Record kinds as they stand in the bytes, repeated here so that faulty records can be built
// without the writer; they have to match the numbers the reader uses.
constexpr unsigned BY_KNOWN_NEXT = 0, BY_NEAR = 2, BY = 3, TO = 4, REPEAT = 5, THROW = 6, ARM = 7;

}  // namespace

TEST_P(BadEventStream, IsRefusedWithItsReason) {
    EXPECT_EQ(ReplayEventReader::check(GetParam().bytes, GetParam().last_tick), GetParam().error);
}

// In most cases a last tick of 10 leaves room, so the fault named is the one found. NaN has cases
// of its own because every ordered comparison with it is false, and a test such as value > limit
// would let it through. A number takes seven bits from each byte, so ten bytes with the tenth at
// 0x7f hold more than 64.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadEventStream,
    ::testing::Values(
        BadStreamCase{"SteeringPastTheLimit",
                      with_bits({head(TO, 1)}, std::bit_cast<std::uint64_t>(5.5), 8), 10,
                      "a steering value beyond the track's limit"},
        BadStreamCase{"AChangeWiderThanTheTrack",
                      with_bits({head(BY, 1)}, std::bit_cast<std::uint64_t>(10.9), 8), 10,
                      "a steering change beyond the track's width"},
        BadStreamCase{"ANearChangeOfTheOtherSign",
                      [] {
                          // A valid change of 0.5 comes first, so that the near change after it
                          // has a known one to refer to.
                          auto bytes =
                              with_bits({head(BY, 1)}, std::bit_cast<std::uint64_t>(0.5), 8);
                          bytes.push_back(head(BY_NEAR, 1));
                          bytes.push_back(0);
                          // Far enough below the known change's bit pattern to flip its sign.
                          for (const std::uint8_t b : {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                       0xff, 0x7f})
                              bytes.push_back(b);
                          return bytes;
                      }(),
                      10, "a change it does not know"},
        BadStreamCase{
            "AChangeOfNotANumber",
            with_bits({head(BY, 1)},
                      std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()), 8),
            10, "a steering change beyond the track's width"},
        BadStreamCase{
            "AValueOfNotANumber",
            with_bits({head(TO, 1)},
                      std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()), 8),
            10, "a steering value beyond the track's limit"},
        BadStreamCase{"AChangeItDoesNotKnow",
                      {head(BY_KNOWN_NEXT, 0)},
                      10,
                      "a change it does not know"},
        BadStreamCase{"EventAfterTheLastTick",
                      encode({steer(1, 0.0, 1.0), steer(9, 1.0, 2.0)}), 8,
                      "an event after the run's last tick"},
        BadStreamCase{"ArmAfterTheSteeringOfItsTick",
                      [] {
                          auto bytes = encode({steer(4, 0.0, 1.0)});
                          // An argument of 0 puts the arm on the same tick as the steering at tick
                          // 4, which must be the last event of its tick.
                          bytes.push_back(head(ARM, 0));
                          return bytes;
                      }(),
                      10, "an event after the steering value of its tick"},
        BadStreamCase{
            "EventAtTickZero", {head(ARM, 0)}, 10, "an event before the run's first tick"},
        BadStreamCase{
            "RepeatWithoutAChange", {head(REPEAT, 3)}, 10, "a repeat without a change before it"},
        BadStreamCase{"RepeatAfterAnAbsoluteValue",
                      [] {
                          auto bytes =
                              with_bits({head(TO, 1)}, std::bit_cast<std::uint64_t>(1.0), 8);
                          // An absolute value leaves no change behind, so there is nothing for
                          // this record to repeat.
                          bytes.push_back(head(REPEAT, 1));
                          return bytes;
                      }(),
                      10, "a repeat without a change before it"},
        BadStreamCase{
            "CutInsideAValue", {head(TO, 1), 0, 0, 0}, 10, "the stream ends inside a record"},
        BadStreamCase{"CutInsideANumber", {0x80}, 10, "the stream ends inside a record"},
        BadStreamCase{"NumberOfMoreThanSixtyFourBits",
                      {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
                      10,
                      "a number too large"},
        BadStreamCase{"ThrowTowardNotANumber", with_bits({head(THROW, 1)}, 0x7fc00000u, 4), 10,
                      "a throw toward an offset off the track"},
        BadStreamCase{"ThrowFarOffTheTrack", with_bits({head(THROW, 1)}, 0x42c80000u, 4),
                      10,  // 100.0f
                      "a throw toward an offset off the track"}),
    [](const auto& info) { return info.param.name; });
