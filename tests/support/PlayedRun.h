#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/Runtime.h"
#include "game/GameManager.h"
#include "game/RunReplays.h"
#include "support/ScriptedPilot.h"

// One run of the player's, played to its end with the pilot at the keys, and what it
// left: its replay, its score and coins.
struct PlayedRun {
    std::filesystem::path replay;
    int score = -1;
    int coins = -1;
    std::uint64_t ticks = 0;

    // Starts a new run (`start` is the manager's operation, such as start_endless),
    // then loop iterations until it ends or `limit` ticks have passed.
    template <typename Start>
    static PlayedRun play(Runtime& runtime, GameManager& game, Start start, ScriptedPilot& pilot,
                          std::uint64_t limit = 60 * 60 * 10) {
        PlayedRun run;
        const auto result = game.result_recorded.connect([&run](int score, int coins, bool) {
            run.score = score;
            run.coins = coins;
        });
        (game.*start)();
        const std::uint64_t first = runtime.tree().ticks_run();
        while (game.state == GameManager::State::PLAYING && run.ticks < limit) {
            pilot.steer(run.ticks);
            runtime.run_iteration();
            run.ticks = runtime.tree().ticks_run() - first;
        }
        if (const auto& saved = game.replays().last_saved()) run.replay = *saved;
        return run;
    }
};
