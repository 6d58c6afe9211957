// export_audio DIR: writes the game's twelve sound effects and its music loop as WAV
// files into DIR, to listen to them or measure them with other programs.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/audio/AudioStream.h"
#include "engine/core/Random.h"
#include "services/AudioManager.h"
#include "services/MusicRenderer.h"
#include "services/RandomStreams.h"

namespace {

bool save(const AudioStream& stream, const std::filesystem::path& path) {
    if (stream.save_wav(path)) {
        std::printf("%s\n", path.string().c_str());
        return true;
    }
    std::fprintf(stderr, "export_audio: cannot write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: export_audio DIR\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "export_audio: cannot create %s: %s\n", directory.string().c_str(),
                     error.message().c_str());
        return 1;
    }

    Random noise(Random::clock_seed(random_stream::SOUND_NOISE));
    bool ok = true;
    for (const auto& [name, stream] : AudioManager::_build_effects(noise)) {
        ok = save(*stream, directory / (name + ".wav")) && ok;
    }
    ok = save(*MusicRenderer::_build_music(), directory / "music.wav") && ok;
    return ok ? 0 : 1;
}
