#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "game/GameManager.h"

struct RuntimeCounts;

// Every line that the scripted modes print, from this one place. The autotest's
// event lines (items taken, smashes, shield breaks, the end of a run) come from the
// game's events; the steps report the rest.
class ScriptLog {
public:
    // `event_lines`: print the autotest's event lines.
    ScriptLog(GameManager& game, bool event_lines);
    ScriptLog(const ScriptLog&) = delete;
    ScriptLog& operator=(const ScriptLog&) = delete;

    // "[autotest] " and `what`, such as "PAUSE".
    void autotest(const char* what) const;
    void autotest_screenshot(const std::string& what) const;
    void autotest_tick(int tick, GameManager::State state, const glm::vec3& position, int score,
                       int coins) const;
    void autotest_end() const;
    void soak_report(int tick, const RuntimeCounts& counts, int score) const;
    void soak_end() const;
    // Sizes as (width, height).
    void shots_sizes(glm::ivec2 window, glm::ivec2 viewport, glm::ivec2 screen) const;
    void shots_saved(const char* shot_name, int width, int height) const;
    void shots_done() const;

private:
    std::vector<Signal<>::Connection> _connections;
    Signal<PowerUp::Type>::Connection _powerup_connection;
    Signal<int, int, bool>::Connection _result_connection;
};
