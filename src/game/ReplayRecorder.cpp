/*
 * Builds a Replay in memory while a run is played. The start captures the world's initial state,
 * each tick logs the ball's position and any outside change of its target, and signal handlers log
 * throws and arms. The finished replay stays inside the recorder and is handed out by pointer, so
 * the next begin() overwrites it. The recording flag gates both ticks and signals, which keeps
 * whatever happens between runs out of the events.
 */
#include "game/ReplayRecorder.h"

#include <bit>

#include "game/BuildIdentity.h"
#include "game/Player.h"
#include "game/ShieldProjectile.h"
#include "game/TrackGenerator.h"
#include "services/Global.h"

// The steering events and the game must agree on the limit: changing one alone stops the build.
static_assert(ReplayEvent::STEER_LIMIT == Global::MAX_STEER_OFFSET);

ReplayRecorder::ReplayRecorder(Player& player, TrackGenerator& track)
    : _player(player),
      _track(track),
      _events(ReplayEventWriter::DEFAULT_CAPACITY),
      _path(RESERVED_TICKS / GhostPath::INTERVAL * 4) {
    _replay.fingerprints.reserve(RESERVED_TICKS);
    _arms.reserve(8);
    // This connection is made once and serves every run, so the flag is what tells a throw in a
    // run from one outside it.
    _thrown = _player.shield_thrown.connect([this](ShieldProjectile& shield) {
        if (_recording) _on_thrown(shield);
    });
}

ReplayRecorder::~ReplayRecorder() = default;

void ReplayRecorder::begin(Replay::Mode mode, std::uint32_t daily_date) {
    abandon();
    _recording = true;
    _replay.build_identity = BuildIdentity::simulation();
    _replay.mode = mode;
    _replay.daily_date = mode == Replay::Mode::DAILY ? daily_date : 0;
    _replay.track_seed = _track.rng().seed_value();
    _replay.track_draws = _track.rng().draws();
    _replay.ball_clock = _player.sim_time();
    const glm::mat3 basis = _player.global_transform().basis;
    // Stored column by column: column 2, row 1 goes to index 7.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            _replay.ball_basis[column * 3 + row] = basis[column][row];
    }
}

void ReplayRecorder::before_ball_tick() {
    if (!_recording) return;
    // Must come before the count moves on, because the ball still stands where the previous tick
    // left it. The first call therefore adds no fingerprint, and the second adds the one for tick
    // 1 at index 0.
    _note_position();
    ++_tick;
    // What changed the target since the ball's last tick came from outside it: the
    // input, a booster pad. Bit for bit, so that even the sign of a zero comes back.
    const double base = _player.target_after_tick();
    const double value = _player.target_offset;
    if (std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(base)) {
        _events.steer(_tick, base, value);
    }
}

const Replay* ReplayRecorder::finish(std::uint32_t score, std::uint32_t coins,
                                     std::int64_t recorded_at) {
    if (!_recording || _tick == 0) {
        abandon();
        return nullptr;
    }
    // The last tick has no later before_ball_tick() to note it. With this call, a run of N ticks
    // has N fingerprints.
    _note_position();
    _recording = false;
    _arms.clear();
    _replay.recorded_at = recorded_at;
    _replay.ticks = _tick;
    _replay.score = score;
    _replay.coins = coins;
    _replay.events = _events.finish();
    _replay.ghost_path = _path.bytes();
    return &_replay;
}

void ReplayRecorder::abandon() {
    _recording = false;
    _tick = 0;
    _arms.clear();
    _events.clear();
    _path.clear();
    _replay.fingerprints.clear();
}

void ReplayRecorder::_note_position() {
    const glm::vec3 position = _player.global_position();
    if (_tick > 0) {
        _replay.fingerprints.push_back(
            Replay::position_fingerprint(position.x, position.y, position.z));
    }
    // Tick 0 passes this test too, so the path opens with the position before the first tick.
    if (_tick % GhostPath::INTERVAL == 0) _path.add(position);
}

void ReplayRecorder::_on_thrown(ShieldProjectile& shield) {
    // Throws and arms come between ticks: they belong to the tick that follows.
    _events.throw_shield(_tick + 1, shield.lateral_offset());
    _arms.push_back(shield.became_armed.connect([this] {
        if (_recording) _events.arm(_tick + 1);
    }));
}
