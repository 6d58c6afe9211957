#pragma once

#include <cstdint>

// Collision layers of the game's bodies. A pair collides when each side's layer is in
// the other's mask.
namespace collision_layers {

constexpr std::uint32_t TRACK = 1u << 0;     // floors and joints
constexpr std::uint32_t BALL = 1u << 1;      // the player
constexpr std::uint32_t OBSTACLE = 1u << 2;  // solid track objects
constexpr std::uint32_t PICKUP = 1u << 3;    // coins, items, booster pads (triggers)
constexpr std::uint32_t SHIELD = 1u << 4;    // the thrown shield (a trigger)

constexpr std::uint32_t TRACK_MASK = BALL | SHIELD;
constexpr std::uint32_t BALL_MASK = TRACK | OBSTACLE | PICKUP;

}  // namespace collision_layers
