#include "app/ReplayVerifier.h"

#include <memory>

#include "app/Runtime.h"
#include "game/GameManager.h"
#include "game/RunReplays.h"

ReplayPlayer::Verdict ReplayVerifier::verify(const Replay& replay) {
    Runtime runtime(RuntimeOptions{.sandboxed = true});
    GameManager& game = runtime.root().add_child(
        std::make_unique<GameManager>(GameManager::Options{.playback = &replay}));
    const ReplayPlayer& player = *game.replays().playback();
    // The run starts as the manager enters the tree; its ticks follow one an iteration,
    // and the end comes on the tick after the last one at the latest.
    for (std::uint64_t i = 0; i <= std::uint64_t{replay.ticks} + 1 && !player.done(); ++i)
        runtime.run_iteration();
    if (player.done()) return player.verdict();
    return {false, replay.ticks + 1, "mismatch: the run never ended"};
}
