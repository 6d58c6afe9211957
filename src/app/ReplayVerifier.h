#pragma once

#include "game/ReplayPlayer.h"

class Replay;

// Re-simulates a recorded run on a headless runtime of its own, sandboxed (no window,
// no sound card, nothing of the player's read or written), and says whether it plays
// out as recorded: the same position after every tick, the same end, score and coins.
// Nothing else with services may run in the process at the same time.
class ReplayVerifier {
public:
    // The replay must come from this build (Replay::read_file with its identity).
    static ReplayPlayer::Verdict verify(const Replay& replay);
};
