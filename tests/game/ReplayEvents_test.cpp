#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "game/ReplayEventReader.h"
#include "game/ReplayEventWriter.h"

namespace {

using Kind = ReplayEvent::Kind;
constexpr std::int32_t LIMIT = ReplayEvent::STEER_LIMIT;

ReplayEvent steer(std::uint32_t tick, std::int32_t steps) {
    return {Kind::STEER, tick, steps, 0.0f};
}
ReplayEvent thrown(std::uint32_t tick, float offset) {
    return {Kind::THROW, tick, 0, offset};
}
ReplayEvent armed(std::uint32_t tick) {
    return {Kind::ARM, tick, 0, 0.0f};
}

std::vector<std::uint8_t> encode(const std::vector<ReplayEvent>& events) {
    ReplayEventWriter writer(64);
    for (const ReplayEvent& event : events) {
        switch (event.kind) {
            case Kind::STEER:
                writer.steer(event.tick, event.steer);
                break;
            case Kind::THROW:
                writer.throw_shield(event.tick, event.throw_offset);
                break;
            case Kind::ARM:
                writer.arm(event.tick);
                break;
        }
    }
    return writer.finish();
}

// What the reader gives back; the steering value of a throw or an arm is the one in
// force, so only the fields of each kind are compared.
std::vector<ReplayEvent> decode(const std::vector<std::uint8_t>& bytes, std::uint32_t last_tick,
                                std::string* error = nullptr) {
    std::vector<ReplayEvent> events;
    ReplayEventReader reader(bytes, last_tick);
    for (; reader.has_event(); reader.advance()) {
        ReplayEvent event = reader.event();
        if (event.kind != Kind::STEER) event.steer = 0;
        if (event.kind != Kind::THROW) event.throw_offset = 0.0f;
        events.push_back(event);
    }
    if (error) *error = reader.error();
    return events;
}

// Holding a key: the same step on every tick.
std::vector<ReplayEvent> key_hold(std::uint32_t from, int ticks, std::int32_t start,
                                  std::int32_t step) {
    std::vector<ReplayEvent> events;
    for (int i = 0; i < ticks; ++i)
        events.push_back(steer(from + i, start + step * (i + 1)));
    return events;
}

struct StreamCase {
    std::string name;
    std::vector<ReplayEvent> events;
};

void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class EventStream : public ::testing::TestWithParam<StreamCase> {};

}  // namespace

TEST_P(EventStream, ReadsBackWhatWasWritten) {
    const auto& events = GetParam().events;
    const std::uint32_t last_tick = events.empty() ? 1 : events.back().tick;
    std::string error;
    EXPECT_EQ(decode(encode(events), last_tick, &error), events);
    EXPECT_EQ(error, "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EventStream,
    ::testing::Values(
        StreamCase{"Nothing", {}},
        StreamCase{"KeyHeldRightThenLeft",
                   [] {
                       auto events = key_hold(1, 40, 0, 239);
                       const auto back = key_hold(41, 40, 40 * 239, -239);
                       events.insert(events.end(), back.begin(), back.end());
                       return events;
                   }()},
        StreamCase{"DragJitter",
                   {steer(3, 30), steer(4, 95), steer(5, 80), steer(6, 81), steer(9, -700)}},
        StreamCase{"ThrowArmAndSteerOnOneTick",
                   {steer(1, 5), armed(7), thrown(7, -2.25f), steer(7, 6), steer(8, 7)}},
        StreamCase{"ThrowsAndArmsBetweenHolds",
                   [] {
                       auto events = key_hold(1, 10, 0, 100);
                       events.push_back(thrown(11, 1.0f));
                       const auto more = key_hold(11, 10, 1000, 100);
                       events.insert(events.end(), more.begin(), more.end());
                       events.push_back(armed(30));
                       events.push_back(armed(30));
                       events.push_back(thrown(31, -0.0f));
                       return events;
                   }()},
        StreamCase{"FromLimitToLimitAfterALongGap",
                   {steer(1, -LIMIT), steer(200000, LIMIT), steer(200001, 0)}}),
    [](const auto& info) { return info.param.name; });

TEST(EventStream, AHeldKeyFoldsIntoAFewBytes) {
    // Ten seconds right, ten seconds left: two runs of equal steps.
    auto events = key_hold(1, 600, -LIMIT, 18);
    const auto back = key_hold(601, 600, -LIMIT + 600 * 18, -18);
    events.insert(events.end(), back.begin(), back.end());
    EXPECT_LE(encode(events).size(), 10u);
}

TEST(EventStream, AnEmptiedWriterStartsAfresh) {
    ReplayEventWriter writer(64);
    writer.steer(1, 500);
    writer.throw_shield(2, 1.5f);
    writer.clear();
    writer.steer(1, 7);
    EXPECT_EQ(decode(writer.finish(), 1), (std::vector<ReplayEvent>{steer(1, 7)}));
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

std::vector<std::uint8_t> bytes_of(std::vector<ReplayEvent> events) {
    return encode(events);
}

std::vector<std::uint8_t> with_throw_bits(std::uint32_t bits) {
    // An arm-free throw record at tick 1 (argument 1, kind 2), then the float's bits.
    return {(1 << 3) | (2 << 1) | 1, static_cast<std::uint8_t>(bits),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 24)};
}

}  // namespace

TEST_P(BadEventStream, IsRefusedWithItsReason) {
    EXPECT_EQ(ReplayEventReader::check(GetParam().bytes, GetParam().last_tick), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadEventStream,
    ::testing::Values(
        BadStreamCase{"SteeringPastTheLimit", bytes_of({steer(1, -LIMIT), steer(2, -LIMIT - 1)}),
                      10, "a steering value beyond the track's limit"},
        BadStreamCase{"EventAfterTheLastTick", bytes_of({steer(1, 1), steer(9, 2)}), 8,
                      "an event after the run's last tick"},
        BadStreamCase{"ThrowAfterTheSteeringOfItsTick",
                      [] {
                          auto bytes = bytes_of({steer(4, 1)});
                          bytes.push_back((0 << 3) | (3 << 1) | 1);  // an arm 0 ticks later
                          return bytes;
                      }(),
                      10, "an event after the steering value of its tick"},
        BadStreamCase{"EventAtTickZero",
                      {(0 << 3) | (3 << 1) | 1},
                      10,
                      "an event before the run's first tick"},
        BadStreamCase{"RepeatWithoutSteering",
                      {(3 << 3) | (1 << 1) | 1},
                      10,
                      "a repeat without a steering record"},
        BadStreamCase{
            "CutInsideARecord", {(1 << 3) | (0 << 1) | 1}, 10, "the stream ends inside a record"},
        BadStreamCase{"CutInsideAThrow",
                      {(1 << 3) | (2 << 1) | 1, 0, 0},
                      10,
                      "the stream ends inside a throw"},
        BadStreamCase{"NumberOfMoreThanSixtyFourBits",
                      {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
                      10,
                      "a number too large"},
        BadStreamCase{"ThrowTowardNotANumber", with_throw_bits(0x7fc00000u), 10,
                      "a throw toward an offset off the track"},
        BadStreamCase{"ThrowFarOffTheTrack", with_throw_bits(0x42c80000u), 10,  // 100.0f
                      "a throw toward an offset off the track"}),
    [](const auto& info) { return info.param.name; });
