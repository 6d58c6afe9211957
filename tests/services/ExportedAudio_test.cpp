/*
 * Runs the export tool as a separate process and checks the WAV files it leaves in a temporary
 * directory. The fixture runs it once for its suite and keeps the exit status, which its tests
 * assert before they load a file. A small RIFF reader turns a file into samples and loop points;
 * effects without noise are then compared sample by sample with a table of formulas, while the
 * noisy ones and the music are checked by length and loop. A last test runs the tool by itself
 * with unusable arguments and looks at its exit codes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "support/TempDir.h"

// The effects as the export tool writes them, checked against the formulas computed
// here on their own: a second implementation, sharing no code with the game's.

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// The defaults double as the answer for a file that is missing or no RIFF/WAVE: zero channels and
// no frames, which the tests' checks then reject.
struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> frames;
    bool has_loop = false;
    std::uint32_t loop_start = 0;
    std::uint32_t loop_last = 0;
};

// Little-endian: the bytes 22 56 00 00 (hex) give 0x5622, which is 22050. The casts to uint8_t
// keep a signed char from spreading its sign over the higher bits, and the top byte is widened
// before its shift so that it cannot overflow an int. The caller must make sure that four bytes
// follow.
std::uint32_t u32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint8_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
}

std::uint16_t u16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

Wav read_wav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wav wav;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE")) return wav;
    // The size in the RIFF header leaves out the first eight bytes, its own four and the "RIFF"
    // before it.
    EXPECT_EQ(u32(bytes, 4), bytes.size() - 8);
    // Walks the chunks in whatever order they come; those with an unknown id are stepped over by
    // their size.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = u32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            EXPECT_EQ(u16(bytes, body), 1);  // PCM
            wav.channels = u16(bytes, body + 2);
            wav.rate = static_cast<int>(u32(bytes, body + 4));
            wav.bits = u16(bytes, body + 14);
        } else if (id == "data") {
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                wav.frames.push_back(static_cast<std::int16_t>(u16(bytes, body + i)));
            }
        } else if (id == "smpl" && u32(bytes, body + 28) == 1) {
            // Loop points are read only when the chunk counts exactly one loop. Its record starts
            // after 36 bytes of fixed fields, with the start at 8 and the last frame at 12 within
            // it.
            wav.has_loop = true;
            wav.loop_start = u32(bytes, body + 36 + 8);
            wav.loop_last = u32(bytes, body + 36 + 12);
        }
        // Chunks are aligned to even offsets: a body of 5 bytes takes 6, and without the pad byte
        // the next id would be read one byte off.
        at = body + size + (size & 1);
    }
    return wav;
}

double lerp(double a, double b, double x) {
    return a + (b - a) * x;
}

using Formula = std::function<double(double t)>;

// The noise-free effects: duration and sample value.
const std::map<std::string, std::pair<double, Formula>>& formulas() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The duration sets the number of samples; t runs in seconds from 0.
    static const std::map<std::string, std::pair<double, Formula>> table{
        {"click",
         {0.06, [](double t) { return 0.5 * std::sin(TWO_PI * 1800 * t) * std::exp(-90 * t); }}},
        {"coin",
         {0.16,
          [](double t) {
              // Only the decay starts anew at 0.06 s; the second sine still runs on t itself, so
              // it does not begin at phase zero.
              return t < 0.06 ? 0.4 * std::sin(TWO_PI * 1318.5 * t) * std::exp(-28 * t)
                              : 0.4 * std::sin(TWO_PI * 1975.5 * t) * std::exp(-28 * (t - 0.06));
          }}},
        {"win",
         {0.8,
          [](double t) {
              const double notes[] = {523.25, 659.25, 783.99, 1046.5};
              // Notes start 0.16 s apart, but 0.8 s holds five such steps and there are four
              // notes. The cap keeps the index in the array and lets the last note ring on: t =
              // 0.7 gives step 4, capped to 3, and tau = 0.22.
              const int j = std::min(static_cast<int>(t / 0.16), 3);
              const double tau = t - 0.16 * j;
              const double f = notes[j];
              return 0.35 * (std::sin(TWO_PI * f * tau) + 0.4 * std::sin(TWO_PI * 2 * f * tau)) *
                     std::exp(-6 * tau);
          }}},
        {"powerup",
         {0.35,
          [](double t) {
              // The phase is the integral of a rising frequency, 500 + 900 * t / 0.35, which
              // climbs from 500 to 1400 Hz.
              return 0.4 * std::sin(TWO_PI * (500 * t + 450 * t * t / 0.35)) * (1 - t / 0.35);
          }}},
        {"land",
         {0.14,
          [](double t) {
              // Here the gliding frequency is multiplied by t, not integrated as in "powerup";
              // integrating it would give other samples. From 0.07 s on it stays at 68.
              const double f = lerp(155, 68, std::min(t / 0.07, 1.0));
              return 0.45 * std::sin(TWO_PI * f * t) * std::exp(-24 * t);
          }}},
        {"boost_pad",
         {0.4,
          [](double t) {
              const double k = t / 0.4;
              // Squaring k makes the rise slow at first: halfway, k = 0.5 gives 280 + 1020 * 0.25
              // = 535.
              const double f = lerp(280, 1300, k * k);
              return (0.42 * std::sin(TWO_PI * f * t) + 0.16 * std::sin(TWO_PI * 2.01 * f * t)) *
                     (1 - 0.35 * k);
          }}},
        {"blind",
         {0.5,
          [](double t) {
              const double k = t / 0.5;
              const double f = lerp(420, 95, k);
              // The slow sine swings the loudness between 0.4 and 1 eleven times a second, under a
              // linear fade to silence.
              return (0.4 * std::sin(TWO_PI * f * t) + 0.16 * std::sin(TWO_PI * 1.5 * f * t)) *
                     (0.7 + 0.3 * std::sin(TWO_PI * 11 * t)) * (1 - k);
          }}},
        {"invert",
         {0.4,
          [](double t) {
              const double w = 620 + 320 * std::sin(TWO_PI * 9 * t);
              return 0.35 * std::sin(TWO_PI * w * t) * (1 - t / 0.4);
          }}},
    };
    return table;
}

// The members are static because gtest makes a new fixture object for each test, while the
// exported files have to outlast them all.
struct ExportedAudio : ::testing::Test {
    static void SetUpTestSuite() {
        directory = std::make_unique<TempDir>();
        const std::string command = std::string("\"") + ZARVEL_EXPORT_AUDIO + "\" \"" +
                                    (directory->path() / "out").string() + "\" > /dev/null";
        // A failed run is only recorded here; the tests assert the status, and the initial -1
        // would fail them too.
        exit_status = std::system(command.c_str());
    }
    static void TearDownTestSuite() { directory.reset(); }
    static Wav load(const std::string& name) {
        return read_wav(directory->path() / "out" / (name + ".wav"));
    }
    static inline std::unique_ptr<TempDir> directory;
    static inline int exit_status = -1;
};

}  // namespace

TEST_F(ExportedAudio, NoiseFreeEffectsMatchTheirFormulasWithinOneUnit) {
    ASSERT_EQ(exit_status, 0);
    for (const auto& [name, effect] : formulas()) {
        SCOPED_TRACE(name);
        const auto& [duration, formula] = effect;
        const Wav wav = load(name);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.rate, 22050);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_FALSE(wav.has_loop);
        // The fraction is cut off: 0.35 s gives 7717.5, so 7717 samples, and 7749 frames with the
        // 32 of silence behind them.
        const auto samples = static_cast<std::size_t>(duration * 22050);
        // Must stop the test on a mismatch, as the loops below index the frames by these counts.
        ASSERT_EQ(wav.frames.size(), samples + 32);
        int worst = 0;
        for (std::size_t i = 0; i < samples; ++i) {
            const double value = std::clamp(formula(i / 22050.0), -1.0, 1.0);
            // Truncates towards zero, so 0.5 becomes 16383. The tolerance of one unit leaves room
            // for another way of rounding.
            const int expected = static_cast<int>(value * 32767);
            worst = std::max(worst, std::abs(expected - wav.frames[i]));
        }
        EXPECT_LE(worst, 1);
        for (std::size_t i = samples; i < wav.frames.size(); ++i)
            EXPECT_EQ(wav.frames[i], 0);
    }
}

TEST_F(ExportedAudio, NoisyEffectsAndTheMusicLoopAreWrittenWholeWithTheLoopMarked) {
    ASSERT_EQ(exit_status, 0);
    // Noise has no formula here to compare with, so only the lengths are checked, again with 32
    // frames added.
    const std::map<std::string, std::size_t> noisy{
        {"whoosh", 3969}, {"hit", 9922}, {"break", 5512}, {"quake", 9922}};
    for (const auto& [name, samples] : noisy) {
        EXPECT_EQ(load(name).frames.size(), samples + 32) << name;
    }
    const Wav music = load("music");
    EXPECT_EQ(music.rate, 22050);
    ASSERT_EQ(music.frames.size(), 330782u);
    ASSERT_TRUE(music.has_loop);
    EXPECT_EQ(music.loop_start, 0u);
    // The last frame belongs to the loop, which is thus 330750 frames or 15 s long; the remaining
    // 32 of the 330782 lie behind it.
    EXPECT_EQ(music.loop_last, 330749u);
}

TEST(ExportAudioTool, FailsClearlyWithoutAUsableDirectory) {
    TempDir scratch;
    const std::filesystem::path file = scratch.path() / "a-file";
    // The temporary stream closes at the end of this statement, so the file exists before the tool
    // runs.
    std::ofstream(file) << "x";
    struct Case {
        std::string arguments;
        int status;
    };
    // No argument at all must give 2. A path below a regular file cannot be made into a directory,
    // and must give 1.
    for (const Case& c : {Case{"", 2}, Case{"\"" + (file / "below").string() + "\"", 1}}) {
        const std::string command =
            std::string("\"") + ZARVEL_EXPORT_AUDIO + "\" " + c.arguments + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, and WEXITSTATUS has a meaning only
        // after a normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
    }
}
