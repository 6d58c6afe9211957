/*
 * Checks the synthesised effects, the pool of effect voices, the music rendered on a thread of its
 * own, and the mute and volume settings. The fixture joins an AudioManager to a simulated clock, a
 * scene tree and a Global with a temporary save file; frames are stepped by hand and the mixed
 * sound is pulled from the null device. start comes before anything that uses the mixer, and
 * load_game before start when stored settings are to apply. Tests that need the music call
 * wait_for_music first, since the loop is handed over during a frame.
 */
#include "services/AudioManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <numeric>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/audio/AudioStream.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "services/Global.h"
#include "support/CaseName.h"
#include "support/FileUtil.h"
#include "support/TempDir.h"

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// The order of the members matters: the save path needs the temporary directory, and the manager
// takes the tree and Global by reference. Declared last, audio is destroyed first, while both
// still exist.
struct AudioFixture : ::testing::Test {
    TempDir data;
    ScopedEnv data_home{"XDG_DATA_HOME", data.path().string()};
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Global global{save_path()};
    std::unique_ptr<AudioManager> audio;

    // The true asks for the headless null device. An empty launcher leaves starting the music
    // thread to the manager; tests pass their own to delay the render or make it fail.
    void start(const AudioManager::MusicThread::Launcher& launch = {}) {
        audio = std::make_unique<AudioManager>(tree, global, true, launch);
    }
    void frame() { tree.process_frame(SceneTree::TICK_SECONDS); }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    // Runs frames until the render has been handed over.
    void wait_for_music() {
        // The render runs in real time on another thread while the game clock is simulated, so the
        // limit uses the steady clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (audio->music_pending() && std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_FALSE(audio->music_pending());
    }
    // Empties the device, so the next call holds just what was mixed after this one. Tests call it
    // and drop the result to discard earlier sound.
    std::vector<float> take_output() {
        std::vector<float> out(audio->null_device()->available());
        audio->null_device()->pull(out);
        return out;
    }
    static float peak(const std::vector<float>& frames) {
        float level = 0.0f;
        for (const float frame : frames)
            level = std::max(level, std::abs(frame));
        return level;
    }
    std::filesystem::path save_path() const { return data.path() / "save.cfg"; }
    Mixer& mixer() { return audio->mixer(); }
    Mixer::BusId bus(const char* name) { return mixer().bus_index(name); }
};

}  // namespace

TEST(AudioEffects, EachEffectHoldsItsDurationTimesTheMixRateInSamplesThenSilence) {
    const std::vector<std::pair<std::string, std::size_t>> expected{
        {"click", 1323},     {"whoosh", 3969},  {"coin", 3528},   {"hit", 9922},
        {"win", 17640},      {"powerup", 7717}, {"break", 5512},  {"land", 3087},
        {"boost_pad", 8820}, {"blind", 11025},  {"invert", 8820}, {"quake", 9922}};
    // A fixed seed makes the effects that use noise the same on each run.
    Random noise(7);
    const AudioManager::SfxTable table = AudioManager::_build_effects(noise);
    ASSERT_EQ(table.size(), expected.size());
    std::size_t total = 0;
    // A count is the duration times 22050, cut to a whole number: 0.06 s gives 1323 for the click.
    // The stream is 32 frames longer, and those must be silent, while the part before them must
    // hold some sound.
    for (const auto& [name, samples] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(table.contains(name));
        const AudioStream& stream = *table.at(name);
        EXPECT_EQ(stream.mix_rate(), 22050);
        EXPECT_EQ(stream.loop_mode(), AudioStream::LoopMode::DISABLED);
        ASSERT_EQ(stream.frame_count(), samples + 32);
        const auto& frames = stream.frames();
        EXPECT_TRUE(std::all_of(frames.end() - 32, frames.end(), [](auto v) { return v == 0; }));
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end() - 32, [](auto v) { return v != 0; }));
        total += samples;
    }
    // The sum leaves out the padding, which would add 32 for each of the twelve effects.
    EXPECT_EQ(total, 91285u);
    EXPECT_EQ(table.at("click")->frame_count(), 1355u);
}

TEST(AudioEffects, MakeWavTruncatesTowardZeroAndNeverReachesTheMostNegativeValue) {
    const std::vector<double> samples{1.0, -1.0, 0.5, -0.5, 0.0, 2.0, -3.0, 0.99999, NAN};
    const auto stream = AudioManager::_make_wav(samples, 22050);
    // Samples are limited to the range -1 to 1, multiplied by 32767 and cut toward zero: 0.5 gives
    // 16383.5 and so 16383. That makes -32767 the lowest result, even for -3.0, and NaN becomes 0.
    const std::vector<std::int16_t> expected{32767, -32767, 16383, -16383, 0,
                                             32767, -32767, 32766, 0};
    ASSERT_EQ(stream->frame_count(), samples.size() + 32);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(stream->frames()[i], expected[i]) << "sample " << samples[i];
    }
    EXPECT_EQ(stream->loop_mode(), AudioStream::LoopMode::DISABLED);
}

TEST(AudioEffects, MakeWavPadsALoopedStreamWithItsFirstSamples) {
    const std::vector<double> samples{0.5, -0.5, 1.0};
    const auto looped = AudioManager::_make_wav(samples, 11025, true);
    EXPECT_EQ(looped->mix_rate(), 11025);
    // Three samples and 32 frames of padding. The padding repeats the start in a circle, so the
    // last frame, 34, equals frame 31 % 3 = 1.
    ASSERT_EQ(looped->frame_count(), 35u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(looped->frames()[3 + i], looped->frames()[i % 3]);
    // An empty looped list has nothing to repeat.
    const auto empty = AudioManager::_make_wav({}, 22050, true);
    EXPECT_EQ(empty->frames(), std::vector<std::int16_t>(32, 0));
}

TEST(AudioEffects, SynthSamplesTheGeneratorAtTheMixRateAndClampsIt) {
    std::vector<double> times;
    const auto stream = AudioManager::_synth(0.001, [&times](double t, double d) {
        EXPECT_DOUBLE_EQ(d, 0.001);
        times.push_back(t);
        // The time is stored before the size is tested, so the first call sees size 1 and gives
        // 5.0, the second -5.0. Both lie beyond the range and must be limited to full level.
        return times.size() % 2 ? 5.0 : -5.0;
    });
    ASSERT_EQ(times.size(), 22u);  // int(0.001 × 22050)
    EXPECT_DOUBLE_EQ(times[21], 21.0 / 22050.0);
    EXPECT_EQ(stream->frames()[0], 32767);
    EXPECT_EQ(stream->frames()[1], -32767);
}

TEST(AudioEffects, CoinJumpsToItsSecondNoteWithAFreshEnvelopeAtSixtyMilliseconds) {
    Random noise(1);
    const AudioManager::SfxTable table = AudioManager::_build_effects(noise);
    const auto& coin = table.at("coin")->frames();
    // Sample 1323 is t = 0.06 s exactly.
    for (int i = 1300; i < 1400; ++i) {
        const double t = i / 22050.0;
        const bool second = i >= 1323;
        const double f = second ? 1975.5 : 1318.5;
        // Only the envelope starts again at the second note. The sine goes on with the time since
        // the start of the effect, so using t - 0.06 there as well would shift its phase. The
        // tolerance of 1 allows for cutting to whole numbers.
        const double envelope = std::exp(-28.0 * (second ? t - 0.06 : t));
        const double expected = 0.4 * std::sin(TWO_PI * f * t) * envelope * 32767.0;
        EXPECT_NEAR(coin[i], expected, 1.0) << "sample " << i;
    }
    const auto peak = [&coin](int from, int to) {
        int level = 0;
        for (int i = from; i < to; ++i)
            level = std::max(level, std::abs(int{coin[i]}));
        return level;
    };
    // Just before the change the envelope has fallen to about exp(-28 × 0.059) = 0.19, hence the
    // limit of 0.2. Right after it the envelope is back near 1.
    EXPECT_LT(peak(1300, 1323), 0.2 * 0.4 * 32767);
    EXPECT_GT(peak(1323, 1340), 0.9 * 0.4 * 32767);
}

TEST_F(AudioFixture, StartUpAddsMusicAndSfxBusesAfterMasterWithOneMusicAndSixEffectVoices) {
    start();
    EXPECT_EQ(bus("Master"), Mixer::MASTER);
    EXPECT_EQ(bus("Music"), 1);
    EXPECT_EQ(bus("SFX"), 2);
    EXPECT_EQ(audio->sfx().size(), 12u);
    EXPECT_EQ(audio->music_player(), 0);
    // Voice 0 belongs to the music, so effect slot i is voice i + 1.
    for (int i = 0; i < AudioManager::SFX_POOL_SIZE; ++i)
        EXPECT_EQ(audio->sfx_player(i), i + 1);
    EXPECT_EQ(audio->sfx_next(), 0);
    EXPECT_TRUE(audio->music_pending());
    ASSERT_NE(audio->null_device(), nullptr);
}

// An unknown name must not use up a slot, or a mistyped name would cut off a sound that is still
// playing.
TEST_F(AudioFixture, AnUnknownNamePlaysNothingAndDoesNotMoveThePool) {
    start();
    audio->play_sfx("no-such-sound");
    audio->play_sfx("");
    EXPECT_EQ(audio->sfx_next(), 0);
    for (int i = 0; i < AudioManager::SFX_POOL_SIZE; ++i) {
        EXPECT_FALSE(mixer().is_playing(audio->sfx_player(i)));
    }
    audio->play_sfx("click");
    EXPECT_EQ(mixer().stream(audio->sfx_player(0)), audio->sfx().at("click"));
    EXPECT_EQ(audio->sfx_next(), 1);
}

TEST_F(AudioFixture, TheSeventhEffectRestartsVoiceZeroWhateverItStillPlays) {
    start();
    // The shortest of these lasts 0.4 s, so all six still sound after one frame and the pool has
    // no idle voice left when the seventh effect comes.
    const std::vector<std::string> names{"win", "hit", "blind", "quake", "boost_pad", "invert"};
    for (const std::string& name : names)
        audio->play_sfx(name);
    frame();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mixer().stream(audio->sfx_player(i)), audio->sfx().at(names[i]));
        EXPECT_TRUE(mixer().is_playing(audio->sfx_player(i)));
    }
    EXPECT_GT(mixer().playback_position(audio->sfx_player(0)), 0.0);

    audio->play_sfx("click");
    EXPECT_EQ(mixer().stream(audio->sfx_player(0)), audio->sfx().at("click"));
    EXPECT_DOUBLE_EQ(mixer().playback_position(audio->sfx_player(0)), 0.0);
    // The slot index wrapped from 5 to 0 and then moved on, so the next effect would replace
    // "hit".
    EXPECT_EQ(audio->sfx_next(), 1);
    frame();
    // One frame at 44100 Hz covers 735 output frames, 367.5 frames of the stream.
    EXPECT_DOUBLE_EQ(mixer().playback_position(audio->sfx_player(0)), 367.5);
    EXPECT_EQ(mixer().stream(audio->sfx_player(1)), audio->sfx().at("hit"));
}

TEST_F(AudioFixture, MutingSfxSilencesItAtOnceWhileMusicPlaysOnAndUnmutingResumesWhereItGot) {
    start();
    wait_for_music();
    audio->play_sfx("win");
    const Mixer::VoiceId voice = audio->sfx_player(0);
    frame();
    take_output();

    audio->set_sfx_muted(true, false);
    EXPECT_TRUE(mixer().is_bus_mute(bus("SFX")));
    EXPECT_FALSE(mixer().is_bus_mute(bus("Music")));
    frame();
    EXPECT_GT(peak(take_output()), 0.0f);  // the music
    const double muted_at = mixer().playback_position(voice);

    audio->set_music_muted(true, false);
    frame();
    EXPECT_EQ(peak(take_output()), 0.0f);
    // A muted voice keeps advancing, so after unmuting the effect goes on from where it would have
    // been and not from muted_at. "win" covers 17640 frames, or 48 game frames of 367.5, and so
    // cannot run out within this test.
    EXPECT_GT(mixer().playback_position(voice), muted_at);
    EXPECT_TRUE(mixer().is_playing(audio->music_player()));

    const double resumed_from = mixer().playback_position(voice);
    audio->set_sfx_muted(false, false);
    frame();
    EXPECT_GT(peak(take_output()), 0.0f);
    EXPECT_DOUBLE_EQ(mixer().playback_position(voice), resumed_from + 367.5);
}

TEST_F(AudioFixture, WithTheMusicMutedAnEffectIsHeardAloneUntilSfxIsMutedToo) {
    start();
    wait_for_music();
    // Drops the music mixed so far; otherwise the next peak would still find it although the bus
    // is muted.
    take_output();
    audio->set_music_muted(true, false);
    frame();
    EXPECT_EQ(peak(take_output()), 0.0f);

    audio->play_sfx("win");
    frame();
    EXPECT_GT(peak(take_output()), 0.0f);  // the effect, on a bus of its own

    audio->set_sfx_muted(true, false);
    frame();
    EXPECT_EQ(peak(take_output()), 0.0f) << "the very next frame is silent";
    EXPECT_TRUE(mixer().is_playing(audio->sfx_player(0)));
    EXPECT_TRUE(mixer().is_playing(audio->music_player()));
}

TEST_F(AudioFixture, TheFinishedMusicIsHandedOverOnceAtMinusSixDecibelsAlsoWhilePaused) {
    start();
    tree.set_paused(true);
    wait_for_music();
    const Mixer::VoiceId music = audio->music_player();
    EXPECT_TRUE(mixer().is_playing(music));
    EXPECT_FLOAT_EQ(mixer().volume_db(music), -6.0f);
    ASSERT_NE(mixer().stream(music), nullptr);
    // At 367.5 stream frames for each game frame the loop runs at 22050 Hz, so this is 15 s, or
    // 330750 frames, and 32 more.
    EXPECT_EQ(mixer().stream(music)->frame_count(), 330782u);
    EXPECT_EQ(mixer().bus_index("Music"), 1);

    frames(3);
    // Four frames: the one inside wait_for_music that handed the loop over, which already played
    // it, and the three just run. A second hand-over would have set the position back.
    EXPECT_DOUBLE_EQ(mixer().playback_position(music), 4.0 * 367.5);  // never restarted

    audio->stop_music();
    EXPECT_FALSE(mixer().is_playing(music));
    EXPECT_EQ(mixer().stream(music), nullptr);
    frames(10);
    EXPECT_FALSE(mixer().is_playing(music));  // no second hand-over
}

TEST_F(AudioFixture, HeadlessRunsHandTheLoopOverOnTheFirstFrameHoweverSlowTheRender) {
    // The launcher receives the render as body and holds it back for 150 ms. A single frame must
    // still end with the music playing, so the headless frame waits for the render and results do
    // not depend on the speed of the machine.
    start([](std::function<void()> body) {
        return std::thread([body = std::move(body)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            body();
        });
    });
    frame();
    EXPECT_FALSE(audio->music_pending());
    EXPECT_TRUE(mixer().is_playing(audio->music_player()));
}

// Stopping before the hand-over has nothing to stop and does not cancel the render, so the music
// still starts afterwards.
TEST_F(AudioFixture, StopMusicBeforeTheRenderEndsStillHandsTheLoopOverLater) {
    start();
    audio->stop_music();
    wait_for_music();
    EXPECT_TRUE(mixer().is_playing(audio->music_player()));
}

TEST_F(AudioFixture, EndingDuringTheRenderWaitsForIt) {
    bool rendered = false;
    start([&rendered](std::function<void()> body) {
        return std::thread([body = std::move(body), &rendered] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            body();
            rendered = true;
        });
    });
    ASSERT_TRUE(audio->music_pending());
    audio.reset();
    // Another thread writes this plain bool, so reading it here relies on the destructor waiting
    // until that thread has ended, and not merely until the render is done.
    EXPECT_TRUE(rendered);
}

TEST_F(AudioFixture, AMusicThreadThatCannotStartLeavesTheGameRunningWithoutMusic) {
    testing::internal::CaptureStdout();
    start([](std::function<void()>) -> std::thread {
        // The same exception type that std::thread throws when the system cannot give it a thread.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("music thread could not be started"), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    // The wait must be over at once, since no thread will ever deliver a loop.
    EXPECT_FALSE(audio->music_pending());
    frames(5);
    EXPECT_FALSE(mixer().is_playing(audio->music_player()));
    audio->play_sfx("click");
    frame();
    EXPECT_GT(peak(take_output()), 0.0f);
}

TEST_F(AudioFixture, WithoutASoundDeviceOneLineSaysSoAndTheGameRunsSilent) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStdout();
    audio = std::make_unique<AudioManager>(tree, global, false);
    // The device is opened when the first frame has been drawn, not in the constructor, so the
    // message appears only after this call. The driver variable must still be set by then.
    tree.notify_frame_drawn();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("no sound device could be opened"), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_EQ(audio->device(), nullptr);
    // The null device takes over, so effects keep running through the mixer unheard.
    ASSERT_NE(audio->null_device(), nullptr);
    audio->play_sfx("coin");
    frame();
    EXPECT_TRUE(mixer().is_playing(audio->sfx_player(0)));
}

TEST_F(AudioFixture, WithASoundDeviceTheCallbackThreadMixes) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    audio = std::make_unique<AudioManager>(tree, global, false);
    // The window's first frame goes first: opening a sound card can take a tenth of a
    // second.
    EXPECT_EQ(audio->device(), nullptr);
    tree.notify_frame_drawn();
    ASSERT_NE(audio->device(), nullptr);
    EXPECT_EQ(audio->null_device(), nullptr);
    audio->play_sfx("win");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The position is moved on by the device's own callback thread and not by tree frames, so the
    // test polls in real time, with a limit in case the callback never comes.
    while (mixer().playback_position(audio->sfx_player(0)) == 0.0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(mixer().playback_position(audio->sfx_player(0)), 0.0);
}

namespace {

// Keys out of the order that save_game writes them, so any write shows.
std::string save_file(bool music_muted, bool sfx_muted) {
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    return std::string("[settings]\nsfx_muted=") + flag(sfx_muted) +
           "\nmusic_muted=" + flag(music_muted) +
           "\ncontrol_mode=\"drag\"\n\n[progress]\nplayer_username=\"pilot\"\ncoins=12\n";
}

}  // namespace

TEST_F(AudioFixture, StoredMuteFlagsAreAppliedAtStartWithoutWritingTheFile) {
    struct Case {
        bool music_muted;
        bool sfx_muted;
    };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "music " << c.music_muted << " sfx " << c.sfx_muted);
        const std::string text = save_file(c.music_muted, c.sfx_muted);
        write_text_file(save_path(), text);
        global.load_game();
        start();
        EXPECT_EQ(mixer().is_bus_mute(bus("Music")), c.music_muted);
        EXPECT_EQ(mixer().is_bus_mute(bus("SFX")), c.sfx_muted);
        EXPECT_FALSE(mixer().is_bus_mute(Mixer::MASTER));
        // Ends the manager before the file is read, so a write during shutdown would show as well.
        audio.reset();
        EXPECT_EQ(read_text_file(save_path()), text);
    }
}

TEST_F(AudioFixture, TheMuteSettersStoreTheFlagAndSaveOnlyWhenAsked) {
    const std::string text = save_file(false, false);
    write_text_file(save_path(), text);
    global.load_game();
    start();

    audio->set_sfx_muted(true, false);
    audio->set_music_muted(true, false);
    EXPECT_TRUE(global.sfx_muted);
    EXPECT_TRUE(global.music_muted);
    EXPECT_TRUE(mixer().is_bus_mute(bus("SFX")));
    EXPECT_TRUE(mixer().is_bus_mute(bus("Music")));
    EXPECT_EQ(read_text_file(save_path()), text);

    // The second argument defaults to saving. The save writes the whole current state, so the file
    // now also gets the sfx flag that was set earlier without a save.
    audio->set_music_muted(false);
    EXPECT_FALSE(mixer().is_bus_mute(bus("Music")));
    const std::string saved = read_text_file(save_path());
    EXPECT_NE(saved.find("music_muted=false"), std::string::npos) << saved;
    EXPECT_NE(saved.find("sfx_muted=true"), std::string::npos) << saved;

    audio->set_sfx_muted(false);
    EXPECT_NE(read_text_file(save_path()).find("sfx_muted=false"), std::string::npos);
}

TEST_F(AudioFixture, MusicMutedInTheSaveFileIsStillHandedOverAndPlaysUnheardUntilUnmuted) {
    write_text_file(save_path(), save_file(true, false));
    global.load_game();
    start();
    wait_for_music();
    const Mixer::VoiceId music = audio->music_player();
    EXPECT_TRUE(mixer().is_playing(music));
    frames(10);
    // Nothing was pulled before this, so the silence covers the output since start, including the
    // frame of the hand-over.
    EXPECT_EQ(peak(take_output()), 0.0f);
    const double reached = mixer().playback_position(music);
    EXPECT_GT(reached, 0.0);

    audio->set_music_muted(false, false);
    frame();
    EXPECT_GT(peak(take_output()), 0.0f);
    EXPECT_DOUBLE_EQ(mixer().playback_position(music), reached + 367.5);
}

namespace {

// The rows fit the square of the level: 50 percent gives 0.5 × 0.5 = 0.25.
struct VolumeCase : NamedCase<VolumeCase> {
    int percent;
    float gain;
};

// AudioFixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BusVolume : public AudioFixture, public ::testing::WithParamInterface<VolumeCase> {
protected:
    // What one frame of "win" gives, from its first sample, with the music silent and
    // no earlier effect still sounding.
    std::vector<float> win_frame() {
        // Each play takes the next voice of the pool, so without this the "win" of an earlier call
        // would go on sounding under the new one.
        for (int i = 0; i < AudioManager::SFX_POOL_SIZE; ++i)
            mixer().stop(audio->sfx_player(i));
        frame();
        take_output();
        audio->play_sfx("win");
        frame();
        return take_output();
    }
};

}  // namespace

TEST_P(BusVolume, ALevelScalesWhatItsBusPlaysAtOnceAndLeavesTheOtherBus) {
    const VolumeCase& c = GetParam();
    start();
    wait_for_music();
    audio->set_music_muted(true, false);
    const std::vector<float> full = win_frame();
    // With a silent reference the comparison below would pass for any gain.
    ASSERT_GT(peak(full), 0.1f);

    audio->set_sfx_volume(c.percent);
    EXPECT_EQ(global.sfx_volume, c.percent);
    EXPECT_FLOAT_EQ(mixer().bus_volume(bus("SFX")), c.gain);
    EXPECT_FLOAT_EQ(mixer().bus_volume(bus("Music")), 1.0f);
    const std::vector<float> heard = win_frame();
    ASSERT_EQ(heard.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i)
        ASSERT_NEAR(heard[i], full[i] * c.gain, 1e-6f) << "frame " << i;

    audio->set_music_volume(c.percent);
    EXPECT_EQ(global.music_volume, c.percent);
    EXPECT_FLOAT_EQ(mixer().bus_volume(bus("Music")), c.gain);
    EXPECT_FALSE(std::filesystem::exists(save_path())) << "the setters never save";
}

INSTANTIATE_TEST_SUITE_P(Levels, BusVolume,
                         ::testing::Values(VolumeCase{"Silent", 0, 0.0f},
                                           VolumeCase{"Half", 50, 0.25f},
                                           VolumeCase{"Full", 100, 1.0f}),
                         CaseName());

TEST_F(AudioFixture, StoredLevelsApplyAtStartAndAFileWithoutThemPlaysAtFullLevel) {
    struct Case {
        const char* keys;
        float music_gain;
        float sfx_gain;
    };
    // Values out of range are limited, so 250 plays at full level and -3 is silent. A text or a
    // fraction such as 0.5 is not taken as a level and leaves the default of 1.0.
    for (const Case c : {Case{"", 1.0f, 1.0f}, Case{"music_volume=50\nsfx_volume=0\n", 0.25f, 0.0f},
                         Case{"music_volume=250\nsfx_volume=-3\n", 1.0f, 0.0f},
                         Case{"music_volume=\"loud\"\nsfx_volume=0.5\n", 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.keys);
        std::string text = save_file(false, false);
        // Inserts the keys right after the section header, at offset 11, so that they belong to
        // [settings] and not to [progress].
        text.insert(std::string_view("[settings]\n").size(), c.keys);
        write_text_file(save_path(), text);
        global.load_game();
        start();
        EXPECT_FLOAT_EQ(mixer().bus_volume(bus("Music")), c.music_gain);
        EXPECT_FLOAT_EQ(mixer().bus_volume(bus("SFX")), c.sfx_gain);
        audio.reset();
        EXPECT_EQ(read_text_file(save_path()), text);
    }
}
