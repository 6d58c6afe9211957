// The sounds that the ball, the items and the run's end play, heard through the real
// audio service.

#include <gtest/gtest.h>

#include "engine/audio/Mixer.h"
#include "engine/physics/StaticBody3D.h"
#include "game/CameraController.h"
#include "game/CollisionLayers.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "services/AudioManager.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"

namespace {

// The effect that each voice of the pool was last given, by name ("" for none).
std::vector<std::string> voices() {
    AudioManager& audio = audio_manager();
    std::vector<std::string> names;
    // Voices are read in pool order, so an index into the result matches the one sfx_next() gives.
    for (int i = 0; i < AudioManager::SFX_POOL_SIZE; ++i) {
        const auto stream = audio.mixer().stream(audio.sfx_player(i));
        std::string name;
        for (const auto& [effect, effect_stream] : audio.sfx()) {
            // A voice holds a stream and no name, so the name is found by comparing it with each
            // loaded effect; without a match it stays empty.
            if (effect_stream == stream) name = effect;
        }
        names.push_back(name);
    }
    return names;
}

struct LandingCase : NamedCase<LandingCase> {
    int air_ticks;
    bool plays;
};

class LandingSound : public ::testing::TestWithParam<LandingCase> {};

struct PickupCase : NamedCase<PickupCase> {
    PowerUp::Type type;
    const char* sound;
    float shake;
};

class PickupSound : public ::testing::TestWithParam<PickupCase> {};

}  // namespace

// At 60 ticks a second, 10 ticks are 0.167 s and 11 are 0.183 s, so the two nearest rows enclose
// the 0.18 s limit.
TEST_P(LandingSound, PlaysLandOnlyAfterMoreThanPointOneEightSecondsInTheAir) {
    HeadlessScene scene;
    // Without gravity the ball hangs where it is put, so the test alone decides when it meets the
    // floor.
    scene.physics.set_gravity({0, 0, 0});
    auto& floor = scene.root().create_child<StaticBody3D>("Floor");
    floor.add_shape(CollisionShape::box({4, 1, 4}));
    floor.set_collision_layer(collision_layers::TRACK);
    floor.set_collision_mask(collision_layers::TRACK_MASK);
    floor.set_position({0, -0.5f, 0});
    auto& ball = scene.root().create_child<Player>();
    ball.reset_state({0, 5, 0});
    ball.set_frozen(false);
    // One tick less than the row asks for; the first tick after the ball is set down makes up the
    // count.
    scene.run_ticks(GetParam().air_ticks - 1);
    ball.set_position({0, 0.49f, 0});
    scene.run_ticks(3);
    const std::string expected = GetParam().plays ? "land" : "";
    // The whole pool is compared, so a landing that played twice, or another sound beside it,
    // would fail too.
    EXPECT_EQ(voices(), (std::vector<std::string>{expected, "", "", "", "", ""}));
}

INSTANTIATE_TEST_SUITE_P(AirTimes, LandingSound,
                         ::testing::Values(LandingCase{"TenTicksSilent", 10, false},
                                           LandingCase{"ElevenTicks", 11, true},
                                           LandingCase{"SixtyTicks", 60, true}),
                         CaseName());

TEST_P(PickupSound, TrapsPlayTheirOwnAndShakeTheCameraGoodItemsDoNot) {
    HeadlessScene scene;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    game.start_endless();
    // Read after the start of the run, so a voice used by the start itself does not shift the
    // index.
    const int next = audio_manager().sfx_next();
    signal_bus().powerup_picked.emit(GetParam().type);
    EXPECT_EQ(voices()[next], GetParam().sound);
    // No tick has run since the pickup, so the shake has had no time to fade and can be compared
    // exactly.
    EXPECT_EQ(game.camera.shake(), GetParam().shake);
}

INSTANTIATE_TEST_SUITE_P(Items, PickupSound,
                         ::testing::Values(PickupCase{"Shield", PowerUp::SHIELD, "powerup", 0.0f},
                                           PickupCase{"Magnet", PowerUp::MAGNET, "powerup", 0.0f},
                                           PickupCase{"Boost", PowerUp::BOOST, "powerup", 0.0f},
                                           PickupCase{"Blind", PowerUp::BLIND, "blind", 0.6f},
                                           PickupCase{"Invert", PowerUp::INVERT, "invert", 0.6f},
                                           PickupCase{"Quake", PowerUp::QUAKE, "quake", 0.6f}),
                         CaseName());

TEST(RunSounds, TheEndOfARunPlaysHitOnce) {
    HeadlessScene scene;
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    game.start_endless();
    const int next = audio_manager().sfx_next();
    signal_bus().player_died.emit();
    signal_bus().player_died.emit();
    const std::vector<std::string> heard = voices();
    EXPECT_EQ(heard[next], "hit");
    // The pool is used in turn, so one sound moves the index by one, from 5 back to 0. A second
    // hit would move it by two.
    EXPECT_EQ(audio_manager().sfx_next(), (next + 1) % AudioManager::SFX_POOL_SIZE);
}
