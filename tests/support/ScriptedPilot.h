#pragma once

#include <SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/geometric.hpp>
#include <vector>

#include "game/GameManager.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "game/TrackGenerator.h"
#include "game/TrackSegment.h"
#include "services/Global.h"
#include "support/SyntheticInput.h"

struct PilotOptions {
    // The autopilot throws each shield it gets instead of keeping it for a hit.
    bool throw_shields = false;
    // From this tick of the run on, the autopilot steers off the edge; 0: never.
    std::uint64_t last_tick = 0;
};

// Plays runs through the keys, as a player would: the input goes through the same
// path as real key presses, and the input controller turns it into the steering target.
//
// Hands off leaves the ball on the centre line. The lane script is a fixed pattern by the tick of
// the run (steer about, a tap, then off the right edge from OFF_EDGE_TICK on), so every run ends
// within a few seconds. The autopilot plans its lane over the obstacles ahead and goes for shield
// items; it lives through a few minutes on some tracks, seconds on others.
class ScriptedPilot {
public:
    enum class Style { HANDS_OFF, LANE_SCRIPT, AUTOPILOT };
    static constexpr std::uint64_t OFF_EDGE_TICK = 150;

    using Options = PilotOptions;

    // Presses (true) or releases a key, by its place on the keyboard.
    using Keys = std::function<void(SDL_Scancode, bool)>;

    ScriptedPilot(GameManager& game, Keys keys, Style style, Options options = {})
        : _game(game), _keys(std::move(keys)), _style(style), _options(options) {}
    ScriptedPilot(GameManager& game, SyntheticInput& input, Style style, Options options = {})
        : ScriptedPilot(
              game, [&input](SDL_Scancode key, bool down) { input.key(key, down); }, style,
              options) {}

    // Before the ticks of one loop iteration; `tick` is the run's ticks so far.
    void steer(std::uint64_t tick) {
        if (_style == Style::HANDS_OFF) return;
        if (_style == Style::AUTOPILOT && (_options.last_tick == 0 || tick < _options.last_tick)) {
            _autopilot();
            return;
        }
        if (_style == Style::AUTOPILOT) {
            _hold(_game.player.invert_time_left > 0.0 ? -1 : 1);
            return;
        }
        const bool right =
            (tick >= 20 && tick < 38) || (tick >= 95 && tick < 110) || tick >= OFF_EDGE_TICK;
        const bool left = tick >= 55 && tick < 80;
        _hold(right ? 1 : left ? -1 : 0);
        _tap(tick >= 70 && tick < 72);
    }

private:
    void _hold(int direction) {
        if (direction == _held) return;
        if (_held > 0) _keys(SDL_SCANCODE_RIGHT, false);
        if (_held < 0) _keys(SDL_SCANCODE_LEFT, false);
        if (direction > 0) _keys(SDL_SCANCODE_RIGHT, true);
        if (direction < 0) _keys(SDL_SCANCODE_LEFT, true);
        _held = direction;
    }
    void _tap(bool down) {
        if (down == _space) return;
        _keys(SDL_SCANCODE_SPACE, down);
        _space = down;
    }

    // The lane to be in: a plan over the rows of obstacles ahead (the revealed ones and
    // those still waiting), one lane change at most between two rows, fewest changes;
    // a shield item draws the ball to its lane. Shields are kept to soak up a hit.
    void _autopilot() {
        Player& ball = _game.player;
        const TrackFrame& frame = _game.track_generator.current_frame;
        const glm::vec3 forward = -frame.basis[2];
        struct Row {
            float ahead;
            bool blocked[3];
            bool slider[3];
            int shield_lane;
        };
        std::vector<Row> rows;
        for (const TrackSegment* seg : _game.track_generator.segments()) {
            const float ahead = glm::dot(seg->global_position() - ball.global_position(), forward);
            if (ahead < 0.5f) continue;
            Row row{ahead, {false, false, false}, {false, false, false}, -1};
            for (int lane = 0; lane < 3; ++lane) {
                const Obstacle& obstacle = *seg->obstacles[lane];
                row.blocked[lane] = obstacle.visible();
                row.slider[lane] = obstacle.visible() && obstacle.active_type() == Obstacle::SLIDER;
            }
            for (int p = 0; p < seg->pending_count; ++p) {
                row.blocked[seg->pending[p].lane] = true;
                row.slider[seg->pending[p].lane] = seg->pending[p].type == Obstacle::SLIDER;
            }
            const PowerUp* item = seg->powerup;
            if (item->visible() && item->type() == PowerUp::SHIELD && !ball.shield_active) {
                row.shield_lane =
                    _lane_of(glm::dot(item->global_position() - frame.origin, frame.basis[0]));
            }
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return a.ahead < b.ahead; });
        const int count = static_cast<int>(rows.size());
        // How many lanes the ball can cross over a stretch of track.
        const float lane_length = std::max(8.0f, glm::length(ball.linear_velocity())) * 0.45f;
        const auto reach = [lane_length](float length) {
            return std::min(2, static_cast<int>(length / lane_length));
        };
        // cost[i][lane]: the least cost from row i on, in that lane at row i.
        constexpr int HIT = 1000;
        int cost[TrackGenerator::SEGMENT_COUNT + 1][3] = {};
        for (int i = count - 1; i >= 0; --i) {
            const int shift = i + 1 < count ? reach(rows[i + 1].ahead - rows[i].ahead) : 2;
            for (int lane = 0; lane < 3; ++lane) {
                int best = HIT * 10;
                for (int next = 0; next < 3; ++next) {
                    // Out of reach is a gamble, still better than a certain hit.
                    const int change = std::abs(next - lane);
                    const int gamble = change > shift ? HIT / 2 : 0;
                    best = std::min(best, cost[i + 1][next] + change * 3 + gamble);
                }
                cost[i][lane] = best + (rows[i].blocked[lane] ? HIT : 0) -
                                (rows[i].shield_lane == lane ? 2 : 0);
            }
        }
        const int current = _lane_of(ball.target_offset);
        int lane = current;
        if (count > 0) {
            int best = HIT * 100;
            for (int option = 0; option < 3; ++option) {
                const int change = std::abs(option - current);
                const int gamble = change > std::max(1, reach(rows[0].ahead)) ? HIT / 2 : 0;
                const int total = cost[0][option] + change * 3 + gamble;
                if (total < best) {
                    best = total;
                    lane = option;
                }
            }
        }
        // A slider swings toward the lanes beside it: pass it on their far side.
        double goal = Global::lane_to_x(lane);
        if (count > 0 && rows[0].ahead < 16.0f) {
            if (lane > 0 && rows[0].slider[lane - 1]) goal += 0.5;
            if (lane < 2 && rows[0].slider[lane + 1]) goal -= 0.5;
        }
        const double gap = goal - ball.target_offset;
        // Under the invert trap the keys steer the other way.
        const int way = ball.invert_time_left > 0.0 ? -1 : 1;
        _hold(gap > 0.06 ? way : gap < -0.06 ? -way : 0);
        if (_options.throw_shields) _tap(ball.shield_active && !_space);
    }
    static int _lane_of(double offset) {
        return static_cast<int>(std::clamp(std::lround(offset / Global::LANE_WIDTH) + 1, 0l, 2l));
    }

    GameManager& _game;
    Keys _keys;
    Style _style;
    Options _options;
    int _held = 0;
    bool _space = false;
};
