#pragma once

#include <cstdint>

// The fixed stream of every clock-seeded generator of the services and the game
// (Random::clock_seed). Under --seed N each stream draws the same numbers whatever
// else was made before it, so a new generator takes a new number and these never
// change: every seeded run and recorded replay would change with them. The engine's
// own generators use streams from 1000 up.
namespace random_stream {
// Global: the random part of a generated player name.
inline constexpr std::uint64_t PLAYER_NAME = 0;
// AudioManager: the noise of the sound effects.
inline constexpr std::uint64_t SOUND_NOISE = 1;
// CameraController: the shake.
inline constexpr std::uint64_t CAMERA_SHAKE = 2;
// TrackGenerator: events, population, the obstacles' own draws.
inline constexpr std::uint64_t TRACK = 3;
}  // namespace random_stream
