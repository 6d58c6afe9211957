#pragma once

#include "engine/core/Signal.h"
#include "services/PowerUpType.h"

// The game's global events. Handlers run at once, inside emit, in subscription order.
struct SignalBus {
    Signal<> run_started;
    Signal<> run_ended;
    Signal<> player_died;
    Signal<double> score_changed;  // the real score
    Signal<> coin_picked;
    Signal<int> coin_collected;  // the run's coin count
    Signal<> skin_changed;
    Signal<PowerUpType> powerup_picked;
    Signal<> obstacle_smashed;
    Signal<> shield_broken;
};
