#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Signal.h"
#include "game/Replay.h"
#include "game/ReplayEventReader.h"

class Player;
class ShieldProjectile;
class TrackGenerator;

// Plays a replay back into the running simulation: the recorded start, then on every
// tick the throws, the arms and the steering target at the point where the ball reads
// it, exactly where the recording took them. It checks each tick's position against the
// recorded fingerprint and the end of the run against the recorded result.
class ReplayPlayer {
public:
    struct Verdict {
        bool verified = false;
        // The first tick whose outcome differs from the recording; 0 when none does.
        std::uint32_t mismatch_tick = 0;
        // "verified score=N coins=M", or what differs, in one line.
        std::string message;
    };

    // `replay` must outlive the player.
    ReplayPlayer(const Replay& replay, Player& player, TrackGenerator& track);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Before the world reset that starts the run: the recorded start.
    void begin();
    // On every tick of the run, where the ball is about to read its steering target.
    void before_ball_tick();
    // The run ended with this score and these coins.
    void finish(std::uint32_t score, std::uint32_t coins);

    // A mismatch or the end of the run settles it.
    bool done() const { return _done; }
    const Verdict& verdict() const { return _verdict; }

private:
    bool _check_position();
    void _throw(float offset);
    void _arm_oldest_shield();
    void _mismatch(std::uint32_t tick, std::string what);

    const Replay& _replay;
    Player& _player;
    TrackGenerator& _track;
    ReplayEventReader _events;
    std::uint32_t _tick = 0;
    bool _done = false;
    Verdict _verdict;
    Signal<ShieldProjectile&>::Connection _thrown;
};
