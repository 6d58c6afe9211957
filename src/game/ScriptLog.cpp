/*
 * Prints the progress of the scripted modes to stdout, each line opened by a tag for its mode.
 * Some autotest lines come from callbacks connected in the constructor to signals of the game and
 * the bus; the rest are printed when a mode calls the matching method. Soak and shots lines are
 * flushed one by one, while autotest lines may wait in the buffer until the closing one.
 */
#include "game/ScriptLog.h"

#include <cstdio>

#include "engine/platform/RuntimeMonitors.h"
#include "services/Services.h"
#include "services/SignalBus.h"

ScriptLog::ScriptLog(GameManager& game, bool event_lines) {
    // Returning here leaves every connection unset, so game events print nothing.
    if (!event_lines) return;
    _powerup_connection = game.powerup_applied.connect([](PowerUp::Type type) {
        std::printf("[autotest] POWERUP type=%d\n", static_cast<int>(type));
    });
    // This callback and the next hold `this`, so the log must stay at one address while they are
    // connected.
    _connections.push_back(signal_bus().obstacle_smashed.connect([this] { autotest("SMASH"); }));
    _connections.push_back(
        signal_bus().shield_broken.connect([this] { autotest("SHIELD_BREAK"); }));
    _result_connection = game.result_recorded.connect([](int score, int coins, bool record) {
        std::printf("[autotest] DIED score=%d coins=%d record=%s\n", score, coins,
                    record ? "true" : "false");
    });
}

void ScriptLog::autotest(const char* what) const {
    std::printf("[autotest] %s\n", what);
}

void ScriptLog::autotest_screenshot(const std::string& what) const {
    std::printf("[autotest] SCREENSHOT %s\n", what.c_str());
}

void ScriptLog::autotest_tick(int tick, GameManager::State state, const glm::vec3& position,
                              int score, int coins) const {
    std::printf("[autotest] tick=%d state=%s pos=(%.2f, %.2f, %.2f) score=%d coins=%d\n", tick,
                GameManager::state_name(state), position.x, position.y, position.z, score, coins);
}

void ScriptLog::autotest_end() const {
    std::printf("[autotest] end\n");
    // Output to a file or a pipe is buffered in blocks; the flush brings out this line and those
    // still waiting before it.
    std::fflush(stdout);
}

void ScriptLog::soak_report(int tick, const RuntimeCounts& counts, int score) const {
    // Heap bytes are printed in units of 1,048,576, so 1,572,864 bytes show as 1.5.
    constexpr double MIB = 1024.0 * 1024.0;
    std::printf("[soak] tick=%d objs=%zu nodes=%zu orphans=%zu res=%zu mem_mb=%.1f score=%d\n",
                tick, counts.objects, counts.nodes, counts.orphans, counts.resources,
                static_cast<double>(counts.heap_bytes) / MIB, score);
    // Flushed at each report, so a long soak can be followed while it runs.
    std::fflush(stdout);
}

void ScriptLog::soak_end() const {
    std::printf("[soak] end\n");
    std::fflush(stdout);
}

void ScriptLog::shots_sizes(glm::ivec2 window, glm::ivec2 viewport, glm::ivec2 screen) const {
    std::printf("[shots] window=(%d, %d) viewport=(%d, %d) screen=(%d, %d)\n", window.x, window.y,
                viewport.x, viewport.y, screen.x, screen.y);
    std::fflush(stdout);
}

void ScriptLog::shots_saved(const char* shot_name, int width, int height) const {
    std::printf("[shots] saved %s  %dx%d\n", shot_name, width, height);
    std::fflush(stdout);
}

void ScriptLog::shots_done() const {
    std::printf("[shots] done\n");
    std::fflush(stdout);
}
