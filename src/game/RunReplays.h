#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "game/Replay.h"
#include "game/ReplayStore.h"

class Ghost;
class Node;
class Player;
class ReplayPlayer;
class ReplayRecorder;
class TrackGenerator;

// What the runs of one main scene do with replays: each run of the player's own is
// recorded and kept in the folder of runs, a daily run (and, by the setting, an endless
// run) races the ghost of the best run on its track, and a replay handed in is played
// back instead of the player's steering. The last run kept can be watched: the next
// run plays it back, until the watch is stopped.
class RunReplays {
public:
    struct Options {
        // Played back instead of the player's runs; must outlive this.
        const Replay* playback = nullptr;
        // Whether the player's runs are recorded and kept.
        bool record = false;
    };

    // The ghost, when a run has one, is made a child of `scene`, beside the ball.
    RunReplays(Node& scene, Player& player, TrackGenerator& track, const Options& options);
    ~RunReplays();
    RunReplays(const RunReplays&) = delete;
    RunReplays& operator=(const RunReplays&) = delete;

    // Before the world reset that starts a run: the track it is laid on (the day's for a
    // daily run, the best run's when an endless run races its ghost), then recording or
    // playback begins.
    void before_run(Replay::Mode mode, std::uint32_t daily_date);
    // After the world reset: the ghost starts from the spawn point with the ball.
    void after_reset();
    // Every tick of the run, where the ball is about to read its steering target.
    void before_ball_tick();
    // The end of the run: the player's run is saved, a playback is settled.
    void run_ended(int score, int coins, std::int64_t now);
    // A run left without a result.
    void run_abandoned();

    // Whether a run of the player's own ended with a replay that can be watched.
    bool can_watch_last() const { return _recorder && _watchable.has_value(); }
    // The runs from now on play the last run back; false when there is none.
    bool watch_last();
    // The player's own runs again.
    void stop_watching();
    bool watching() const { return _watching; }

    bool playing_back() const { return _player != nullptr; }
    // The ghost of the run under way; null when it races none.
    const Ghost* ghost() const;
    const ReplayPlayer* playback() const { return _player.get(); }
    // The player's run that ended last; null when none was recorded since the run began.
    const Replay* last_run() const { return _last_run; }
    // Where the last run was saved.
    const std::optional<std::filesystem::path>& last_saved() const { return _last_saved; }

private:
    std::optional<Replay> _ghost_run(Replay::Mode mode, std::uint32_t daily_date) const;

    Node& _scene;
    Player& _ball;
    TrackGenerator& _track;
    Ghost* _ghost = nullptr;
    std::unique_ptr<ReplayRecorder> _recorder;
    std::unique_ptr<ReplayPlayer> _player;
    std::unique_ptr<ReplayStore> _store;
    std::optional<Replay> _ghost_source;
    const Replay* _last_run = nullptr;  // the recorder's
    std::optional<std::filesystem::path> _last_saved;
    // A copy of the last run kept, to watch: it must outlast the start of the watch.
    std::optional<Replay> _watchable;
    bool _watching = false;
};
