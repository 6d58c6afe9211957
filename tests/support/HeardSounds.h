#pragma once

#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "services/AudioManager.h"
#include "services/Services.h"

// The effects played from the moment it is made, in order, read from the voice pool:
// each play takes the next voice and gives it the effect's stream. It tells apart up
// to one pool's worth of plays.
class HeardSounds {
public:
    HeardSounds() : _start(audio_manager().sfx_next()) {}

    std::vector<std::string> names() const {
        AudioManager& audio = audio_manager();
        std::vector<std::string> heard;
        for (int voice = _start; voice != audio.sfx_next();
             voice = (voice + 1) % AudioManager::SFX_POOL_SIZE) {
            const auto stream = audio.mixer().stream(audio.sfx_player(voice));
            std::string name = "?";
            for (const auto& [effect, effect_stream] : audio.sfx()) {
                if (effect_stream == stream) name = effect;
            }
            heard.push_back(name);
        }
        return heard;
    }

private:
    int _start;
};
