#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Signal.h"
#include "game/GhostPath.h"
#include "game/Replay.h"
#include "game/ReplayEventWriter.h"

class Player;
class ShieldProjectile;
class TrackGenerator;

// Records the run being played at the level the simulation reads: the steering target
// the ball is about to read on each tick (after the input controller has made it),
// exactly, the shields thrown and armed between ticks, and where the ball went. It only
// reads: the run plays as it would unrecorded. Its buffers are
// reserved up front, so a tick of recording allocates nothing.
class ReplayRecorder {
public:
    // Half an hour of ticks.
    static constexpr std::size_t RESERVED_TICKS = 60 * 60 * 30;

    ReplayRecorder(Player& player, TrackGenerator& track);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Before the world reset that starts a run: how it starts.
    void begin(Replay::Mode mode, std::uint32_t daily_date);
    // On every tick of the run, where the ball is about to read its steering target:
    // notes the target when it changed, and where the last tick left the ball.
    void before_ball_tick();
    // The run ended: where the ball ended, and the result. The finished replay, or
    // nothing when no tick was driven.
    const Replay* finish(std::uint32_t score, std::uint32_t coins, std::int64_t recorded_at);
    // The run ended without a result (a restart, the menu): nothing is kept.
    void abandon();


private:
    void _note_position();
    void _on_thrown(ShieldProjectile& shield);

    Player& _player;
    TrackGenerator& _track;
    bool _recording = false;
    std::uint32_t _tick = 0;
    Replay _replay;
    ReplayEventWriter _events;
    GhostPath _path;
    Signal<ShieldProjectile&>::Connection _thrown;
    std::vector<Signal<>::Connection> _arms;
};
