/*
 * Plays short synthetic streams through a Mixer without a sound device and compares the mixed
 * floats with values worked out by hand. A test creates a voice on a bus, gives it a stream with
 * play() and then calls the mix() helper, which is what moves voices forward. Samples from ramp()
 * grow with their index and those from constant() stay flat, so an output value tells which stream
 * frame was read or what gain was applied.
 */
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioStream.h"

namespace {

// One step of a 16-bit sample on the mixer's float scale, so a sample of 16384 comes out as 0.5.
constexpr float UNIT = 1.0f / 32768.0f;

// Sample i holds i * step, which must stay within 16 bits: with the default step of 100 that
// allows up to 328 frames.
std::shared_ptr<AudioStream> ramp(int frames, int mix_rate, int step = 100) {
    std::vector<std::int16_t> data(frames);
    for (int i = 0; i < frames; ++i)
        data[i] = static_cast<std::int16_t>(i * step);
    return std::make_shared<AudioStream>(std::move(data), mix_rate);
}

std::shared_ptr<AudioStream> constant(int frames, std::int16_t value, bool looped) {
    auto stream = std::make_shared<AudioStream>(std::vector<std::int16_t>(frames, value), 22050);
    // The loop's end is exclusive, so passing the frame count loops over the whole stream.
    if (looped) stream->set_loop(AudioStream::LoopMode::FORWARD, 0, frames);
    return stream;
}

std::vector<float> mix(Mixer& mixer, int frames) {
    // The filler lies far outside the output range, so a frame that mix() left untouched or merely
    // added to would fail the comparison.
    std::vector<float> out(frames, 123.0f);
    mixer.mix(out);
    return out;
}

}  // namespace

// The voice moves half a stream frame per output frame. Output frame 3 reads position 1.5, between
// samples 100 and 200, and gives 150, which is 50 * 3.
TEST(Mixer, ResamplesByLinearInterpolationBetweenStreamFrames) {
    Mixer mixer(44100);
    const Mixer::VoiceId voice = mixer.create_voice(Mixer::MASTER);
    mixer.play(voice, ramp(16, 22050));
    const std::vector<float> out = mix(mixer, 8);
    // Twice the stream's rate: every other frame falls halfway between two samples.
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], 50.0f * i * UNIT) << "frame " << i;
    // The position counts stream frames, not output frames: 8 outputs at half a frame each make 4.
    EXPECT_DOUBLE_EQ(mixer.playback_position(voice), 4.0);
}

TEST(Mixer, PlaysAtTheVoiceVolumeInDecibels) {
    struct Case {
        float db;
        float gain;
    };
    // The gain is 10^(dB / 20), so -20 dB gives 0.1 and -6 dB gives about 0.501.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{-6.0f, 0.501187f}, Case{-20.0f, 0.1f}}) {
        Mixer mixer(22050);
        const Mixer::VoiceId voice = mixer.create_voice(Mixer::MASTER);
        mixer.set_volume_db(voice, c.db);
        mixer.play(voice, constant(64, 10000, false));
        EXPECT_NEAR(mix(mixer, 4)[2], 10000 * UNIT * c.gain, 1e-5) << c.db << " dB";
    }
}

TEST(Mixer, ANewStreamRestartsTheVoiceFromItsFirstFrame) {
    Mixer mixer(22050);
    const Mixer::VoiceId voice = mixer.create_voice(Mixer::MASTER);
    mixer.play(voice, ramp(100, 22050));
    mix(mixer, 30);
    // The second ramp climbs by 7 instead of 100, so frame 2 reads 14 if the voice restarted on
    // the new stream. A position carried over from the first one would give 224 at that place.
    mixer.play(voice, ramp(100, 22050, 7));
    EXPECT_DOUBLE_EQ(mixer.playback_position(voice), 0.0);
    const std::vector<float> out = mix(mixer, 3);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 14 * UNIT);

    // The same stream again also starts over.
    mixer.play(voice, mixer.stream(voice));
    EXPECT_FLOAT_EQ(mix(mixer, 1)[0], 0.0f);
}

// Ten samples are asked for twelve frames: output 9 is the last sample, and the rest of the buffer
// has to be filled with silence. The voice counts as playing right after play(), before anything
// is mixed.
TEST(Mixer, AStreamWithoutLoopEndsAndFreesTheVoice) {
    Mixer mixer(22050);
    const Mixer::VoiceId voice = mixer.create_voice(Mixer::MASTER);
    mixer.play(voice, constant(10, 1000, false));
    EXPECT_TRUE(mixer.is_playing(voice));
    const std::vector<float> out = mix(mixer, 12);
    EXPECT_FLOAT_EQ(out[9], 1000 * UNIT);
    EXPECT_FLOAT_EQ(out[10], 0.0f);
    EXPECT_FALSE(mixer.is_playing(voice));
}

TEST(Mixer, AForwardLoopWrapsFromItsEndToItsBeginWithoutAGap) {
    Mixer mixer(44100);
    const Mixer::VoiceId voice = mixer.create_voice(Mixer::MASTER);
    // Frames beyond the loop's end hold a value that must never be heard.
    std::vector<std::int16_t> data{0, 100, 200, 300, 400, 9999, 9999};
    auto stream = std::make_shared<AudioStream>(std::move(data), 22050);
    // The loop covers frames 1 to 4, since 5 is exclusive. Position 4.5 must therefore blend
    // sample 400 with the loop's first sample 100, giving 250, and not with the 9999 stored next
    // to it.
    ASSERT_TRUE(stream->set_loop(AudioStream::LoopMode::FORWARD, 1, 5));
    mixer.play(voice, stream);
    const std::vector<float> out = mix(mixer, 20);
    // 0 → 400, then halfway back to the loop's first frame, then around again.
    const std::vector<float> expected{0,   50,  100, 150, 200, 250, 300, 350, 400, 250,
                                      100, 150, 200, 250, 300, 350, 400, 250, 100, 150};
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_FLOAT_EQ(out[i], expected[i] * UNIT) << "frame " << i;
    }
    EXPECT_TRUE(mixer.is_playing(voice));
}

// An empty loop (5 to 5) and one ending past the 10 frames are refused and leave the mode as it
// was. An end equal to the length is still valid.
TEST(Mixer, RefusesLoopsOutsideTheStream) {
    AudioStream stream(std::vector<std::int16_t>(10), 22050);
    EXPECT_FALSE(stream.set_loop(AudioStream::LoopMode::FORWARD, 5, 5));
    EXPECT_FALSE(stream.set_loop(AudioStream::LoopMode::FORWARD, 0, 11));
    EXPECT_EQ(stream.loop_mode(), AudioStream::LoopMode::DISABLED);
    EXPECT_TRUE(stream.set_loop(AudioStream::LoopMode::FORWARD, 0, 10));
}

TEST(Mixer, AMutedBusIsSilentWhileItsVoicesKeepTheirPlace) {
    Mixer mixer(22050);
    const Mixer::BusId music_bus = mixer.add_bus("Music");
    const Mixer::BusId sfx_bus = mixer.add_bus("SFX");
    const Mixer::VoiceId music = mixer.create_voice(music_bus);
    const Mixer::VoiceId sfx = mixer.create_voice(sfx_bus);
    mixer.play(music, constant(50, 3000, true));
    mixer.play(sfx, ramp(1000, 22050, 1));

    // Frame 5 is the flat 3000 of the music plus the ramp's sample 5, so both buses reach the
    // output.
    EXPECT_FLOAT_EQ(mix(mixer, 10)[5], (3000 + 5) * UNIT);

    mixer.set_bus_mute(sfx_bus, true);
    for (const float frame : mix(mixer, 10))
        EXPECT_FLOAT_EQ(frame, 3000 * UNIT);
    EXPECT_TRUE(mixer.is_playing(sfx));
    // Ten frames heard and ten muted: a muted voice still moves on.
    EXPECT_DOUBLE_EQ(mixer.playback_position(sfx), 20.0);

    mixer.set_bus_mute(sfx_bus, false);
    mixer.set_bus_mute(music_bus, true);
    // The effect comes back where it has got to, not where it was muted.
    const std::vector<float> out = mix(mixer, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(out[i], (20 + i) * UNIT);

    mixer.set_bus_mute(music_bus, false);
    // Muting the master silences the effect too, although its own bus is open.
    mixer.set_bus_mute(Mixer::MASTER, true);
    for (const float frame : mix(mixer, 10))
        EXPECT_FLOAT_EQ(frame, 0.0f);
}

TEST(Mixer, ABusVolumeScalesItsVoicesAndMultipliesAlongItsSends) {
    Mixer mixer(22050);
    const Mixer::BusId group = mixer.add_bus("Group");
    const Mixer::BusId music_bus = mixer.add_bus("Music", group);
    const Mixer::VoiceId voice = mixer.create_voice(music_bus);
    mixer.set_volume_db(voice, -6.0f);
    mixer.play(voice, constant(64, 10000, true));
    EXPECT_FLOAT_EQ(mixer.bus_volume(music_bus), 1.0f);

    mixer.set_bus_volume(music_bus, 0.5f);
    mixer.set_bus_volume(group, 0.5f);
    // The voice's -6 dB and the two halved buses multiply: 0.501187 * 0.5 * 0.5 is about 0.125 of
    // the sample's level.
    EXPECT_NEAR(mix(mixer, 4)[2], 10000 * UNIT * 0.501187f * 0.25f, 1e-6);

    // Out of range or not a number: clamped or ignored, never louder than unity.
    mixer.set_bus_volume(music_bus, 3.0f);
    // NaN leaves the earlier 0.5 in place. If it were stored, it would spread through the
    // multiplication into the mixed frames.
    mixer.set_bus_volume(group, std::nanf(""));
    EXPECT_FLOAT_EQ(mixer.bus_volume(music_bus), 1.0f);
    EXPECT_FLOAT_EQ(mixer.bus_volume(group), 0.5f);
    // A negative volume is clamped to 0, which silences the voice but does not end it.
    mixer.set_bus_volume(group, -1.0f);
    for (const float frame : mix(mixer, 4))
        EXPECT_FLOAT_EQ(frame, 0.0f);
    EXPECT_TRUE(mixer.is_playing(voice));
}

// The master bus exists from the start and counts, so the first added bus gets index 1. A taken
// name or a send to a bus that does not exist yields -1 and adds nothing, which is why the count
// stays at 2.
TEST(Mixer, BusesAreFoundByNameAndNamesAreUnique) {
    Mixer mixer;
    EXPECT_EQ(mixer.bus_index("Master"), Mixer::MASTER);
    const Mixer::BusId music = mixer.add_bus("Music");
    EXPECT_EQ(music, 1);
    EXPECT_EQ(mixer.bus_index("Music"), music);
    EXPECT_EQ(mixer.add_bus("Music"), -1);
    EXPECT_EQ(mixer.add_bus("Orphan", 7), -1);
    EXPECT_EQ(mixer.bus_index("Nowhere"), -1);
    EXPECT_EQ(mixer.bus_count(), 2);
}

TEST(Mixer, StopSilencesTheVoiceAndDropsItsStream) {
    Mixer mixer(22050);
    const Mixer::VoiceId voice = mixer.create_voice(Mixer::MASTER);
    std::shared_ptr<AudioStream> stream = constant(100, 1000, true);
    mixer.play(voice, stream);
    mix(mixer, 10);
    mixer.stop(voice);
    EXPECT_FALSE(mixer.is_playing(voice));
    EXPECT_EQ(mixer.stream(voice), nullptr);
    // This mix after the stop is also the step that lets the render side see it, so it has to come
    // before release_retired().
    for (const float frame : mix(mixer, 10))
        EXPECT_FLOAT_EQ(frame, 0.0f);
    // The render side lets go of it too, and the main thread frees it.
    mixer.release_retired();
    // Only the test's own pointer is left, so neither side of the mixer still holds the stream.
    EXPECT_EQ(stream.use_count(), 1);
}

TEST(Mixer, VoicesAddUpAndTheSumIsClipped) {
    Mixer mixer(22050);
    for (int i = 0; i < 3; ++i) {
        mixer.play(mixer.create_voice(Mixer::MASTER), constant(10, 16000, false));
    }
    // Three times 16000 is 48000, about 1.46 on the float scale, which is cut to 1.
    EXPECT_FLOAT_EQ(mix(mixer, 1)[0], 1.0f);
}
