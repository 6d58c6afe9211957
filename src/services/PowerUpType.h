#pragma once

// The kinds of power-up item, named alike by the game (PowerUp::Type) and its events
// (SignalBus::powerup_picked). The numbers are what the autotest prints.
enum class PowerUpType { SHIELD = 0, MAGNET = 1, BOOST = 2, BLIND = 3, INVERT = 4, QUAKE = 5 };

inline constexpr int POWER_UP_TYPE_COUNT = 6;
