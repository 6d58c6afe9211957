// The sounds that the ball and the run's end play, heard through the real audio service.

#include <gtest/gtest.h>

#include "engine/audio/Mixer.h"
#include "engine/physics/StaticBody3D.h"
#include "game/CollisionLayers.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "services/AudioManager.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/HeadlessScene.h"

namespace {

// The effect that each voice of the pool was last given, by name ("" for none).
std::vector<std::string> voices() {
    AudioManager& audio = audio_manager();
    std::vector<std::string> names;
    for (int i = 0; i < AudioManager::SFX_POOL_SIZE; ++i) {
        const auto stream = audio.mixer().stream(audio.sfx_player(i));
        std::string name;
        for (const auto& [effect, effect_stream] : audio.sfx()) {
            if (effect_stream == stream) name = effect;
        }
        names.push_back(name);
    }
    return names;
}

struct LandingCase {
    int air_ticks;
    bool plays;
};

class LandingSound : public ::testing::TestWithParam<LandingCase> {};

}  // namespace

TEST_P(LandingSound, PlaysLandOnlyAfterMoreThanPointOneEightSecondsInTheAir) {
    HeadlessScene scene;
    scene.physics.set_gravity({0, 0, 0});
    auto& floor = scene.root().create_child<StaticBody3D>("Floor");
    floor.add_shape(CollisionShape::box({4, 1, 4}));
    floor.set_collision_layer(collision_layers::TRACK);
    floor.set_collision_mask(collision_layers::TRACK_MASK);
    floor.set_position({0, -0.5f, 0});
    auto& ball = scene.root().create_child<Player>();
    ball.reset_state({0, 5, 0});
    ball.set_frozen(false);
    scene.run_ticks(GetParam().air_ticks - 1);
    ball.set_position({0, 0.49f, 0});
    scene.run_ticks(3);
    const std::string expected = GetParam().plays ? "land" : "";
    EXPECT_EQ(voices(), (std::vector<std::string>{expected, "", "", "", "", ""}));
}

INSTANTIATE_TEST_SUITE_P(AirTimes, LandingSound,
                         ::testing::Values(LandingCase{10, false}, LandingCase{11, true},
                                           LandingCase{60, true}));

TEST(RunSounds, TheEndOfARunPlaysHitOnce) {
    HeadlessScene scene;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    game.start_endless();
    const int next = audio_manager().sfx_next();
    signal_bus().player_died.emit();
    signal_bus().player_died.emit();
    const std::vector<std::string> heard = voices();
    EXPECT_EQ(heard[next], "hit");
    EXPECT_EQ(audio_manager().sfx_next(), (next + 1) % AudioManager::SFX_POOL_SIZE);
}
