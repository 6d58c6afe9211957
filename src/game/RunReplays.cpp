/*
 * Passes each stage of a run either to a replay player or to the recorder, the store and the
 * ghost. While a player exists, the start, tick and end hooks return before they reach the
 * recorder, so a playback is never recorded. The ghost's source is chosen before the world reset,
 * because it can decide the track, and the ghost itself is started only after the reset.
 */
#include "game/RunReplays.h"

#include "game/BuildIdentity.h"
#include "game/DailySeed.h"
#include "game/Ghost.h"
#include "game/GhostPath.h"
#include "game/Player.h"
#include "game/ReplayPlayer.h"
#include "game/ReplayRecorder.h"
#include "game/TrackGenerator.h"
#include "services/Global.h"
#include "services/Services.h"

RunReplays::RunReplays(Node& scene, Player& player, TrackGenerator& track, const Options& options)
    : _scene(scene), _ball(player), _track(track) {
    if (options.playback) {
        _player = std::make_unique<ReplayPlayer>(*options.playback, player, track);
        // Recorder and store stay null here, so a session started with a playback saves nothing
        // and has no run to watch.
        return;
    }
    if (!options.record) return;
    _recorder = std::make_unique<ReplayRecorder>(player, track);
    _store = std::make_unique<ReplayStore>(ReplayStore::default_directory(),
                                           BuildIdentity::simulation());
}

RunReplays::~RunReplays() = default;

void RunReplays::before_run(Replay::Mode mode, std::uint32_t daily_date) {
    _ghost_source.reset();
    _last_run = nullptr;
    if (_player) {
        _player->begin();
        return;
    }
    _ghost_source = _ghost_run(mode, daily_date);
    // A daily run takes its date's seed even when there is no ghost. An endless run without one
    // leaves the generator as it stands.
    if (mode == Replay::Mode::DAILY) {
        _track.rng().seed(DailySeed::seed_for(daily_date));
    } else if (_ghost_source) {
        // Racing the best run means running on its track.
        _track.rng().restore(_ghost_source->track_seed, _ghost_source->track_draws);
    }
    // Comes after the seeding above, since the recorder copies the seed and the draw count from
    // the generator.
    if (_recorder) _recorder->begin(mode, daily_date);
}

void RunReplays::after_reset() {
    // The ghost node is reused from run to run, so it is stopped even when the new run races none.
    if (_ghost) _ghost->stop();
    if (!_ghost_source) return;
    // Made for the first run that races one, so runs without a ghost carry none.
    if (!_ghost) _ghost = &_scene.create_child<Ghost>();
    const auto points =
        GhostPath::decode(_ghost_source->ghost_path, GhostPath::point_count(_ghost_source->ticks));
    // A path that does not decode costs only the ghost; the run goes on.
    if (points) _ghost->follow(*points);
}

const Ghost* RunReplays::ghost() const {
    return _ghost && _ghost->following() ? _ghost : nullptr;
}

void RunReplays::before_ball_tick() {
    if (_player) {
        _player->before_ball_tick();
        return;
    }
    if (_recorder) _recorder->before_ball_tick();
}

void RunReplays::run_ended(int score, int coins, std::int64_t now) {
    if (_player) {
        _player->finish(static_cast<std::uint32_t>(score), static_cast<std::uint32_t>(coins));
        return;
    }
    if (!_recorder) return;
    const Replay* replay = _recorder->finish(static_cast<std::uint32_t>(score),
                                             static_cast<std::uint32_t>(coins), now);
    // This pointer leads into the recorder and is cleared when the next run starts, whereas the
    // copy below survives it. The copy is made even if the save failed, so the run can still be
    // watched.
    _last_run = replay;
    if (!replay) return;
    _last_saved = _store->save(*replay);
    _watchable = *replay;
}

bool RunReplays::watch_last() {
    if (!can_watch_last()) return false;
    // Nothing is recorded while it plays, so the copy stays put.
    _player = std::make_unique<ReplayPlayer>(*_watchable, _ball, _track);
    _watching = true;
    return true;
}

void RunReplays::stop_watching() {
    // Keeps a playback handed in at construction from being dropped, since only watch_last() sets
    // the flag.
    if (!_watching) return;
    _watching = false;
    _player.reset();
}

void RunReplays::run_abandoned() {
    if (_recorder) _recorder->abandon();
    if (_ghost) _ghost->stop();
}

std::optional<Replay> RunReplays::_ghost_run(Replay::Mode mode, std::uint32_t daily_date) const {
    if (!_store) return std::nullopt;
    if (mode == Replay::Mode::ENDLESS && !global().ghost_in_endless) return std::nullopt;
    // Reads the folder afresh, so a run saved a moment ago can be the next ghost.
    const auto best = _store->best(mode, daily_date);
    if (!best) return std::nullopt;
    return best->replay;
}
