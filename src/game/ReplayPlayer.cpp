/*
 * Drives a live player and track from a recorded run and checks that it goes the same way. begin()
 * restores the start, before_ball_tick() belongs once ahead of each tick, and finish() after the
 * last. Both of these first check the position the previous tick left, so the last tick is checked
 * by finish(). _tick counts the ticks whose events have been handed out, and once _done is set the
 * verdict stays as it is until begin() runs again.
 */
#include "game/ReplayPlayer.h"

#include "game/Player.h"
#include "game/ShieldProjectile.h"
#include "game/TrackGenerator.h"

ReplayPlayer::ReplayPlayer(const Replay& replay, Player& player, TrackGenerator& track)
    : _replay(replay), _player(player), _track(track), _events(replay.events, replay.ticks) {
    // A shield arms on the tick the recording says, not by its own timer.
    _thrown = _player.shield_thrown.connect([](ShieldProjectile& shield) { shield.hold_arming(); });
}

ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::begin() {
    // A fresh reader rewinds the stream, so the same replay can be played again.
    _events = ReplayEventReader(_replay.events, _replay.ticks);
    _tick = 0;
    _done = false;
    _verdict = {};
    _track.rng().restore(_replay.track_seed, _replay.track_draws);
    _player.set_sim_time(_replay.ball_clock);
    // Only the basis is replaced; the position stays as the player has it. The array is
    // column-major: column 1, row 2 comes from index 5.
    Transform3D transform = _player.global_transform();
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            transform.basis[column][row] = _replay.ball_basis[column * 3 + row];
    }
    _player.set_global_transform(transform);
}

void ReplayPlayer::before_ball_tick() {
    if (_done || !_check_position()) return;
    if (_tick == _replay.ticks) {
        _mismatch(_tick + 1,
                  "the run goes on past the recorded end at tick " + std::to_string(_replay.ticks));
        return;
    }
    ++_tick;
    // The target as the ball left it, unless the recording says what changed it since.
    double target = _player.target_after_tick();
    // target is kept apart because _throw overwrites the player's target_offset; the final value
    // goes in only after the tick's events are done.
    for (; _events.has_event() && _events.event().tick == _tick; _events.advance()) {
        const ReplayEvent& event = _events.event();
        // The same addition the writer tested for exactness, so the target matches bit for bit.
        if (event.kind == ReplayEvent::Kind::STEER_BY) target = target + event.steer;
        if (event.kind == ReplayEvent::Kind::STEER_TO) target = event.steer;
        if (event.kind == ReplayEvent::Kind::THROW) _throw(event.throw_offset);
        if (event.kind == ReplayEvent::Kind::ARM) _arm_oldest_shield();
    }
    _player.target_offset = target;
}

void ReplayPlayer::finish(std::uint32_t score, std::uint32_t coins) {
    if (_done || !_check_position()) return;
    if (_tick != _replay.ticks) {
        _mismatch(_tick + 1, "the run ends at tick " + std::to_string(_tick) +
                                 ", the recording at tick " + std::to_string(_replay.ticks));
        return;
    }
    _done = true;
    if (score != _replay.score || coins != _replay.coins) {
        _verdict.mismatch_tick = _tick;
        _verdict.message = "mismatch: the run ends with score=" + std::to_string(score) +
                           " coins=" + std::to_string(coins) +
                           ", the recording with score=" + std::to_string(_replay.score) +
                           " coins=" + std::to_string(_replay.coins);
        return;
    }
    _verdict.verified = true;
    _verdict.message =
        "verified score=" + std::to_string(score) + " coins=" + std::to_string(coins);
}

bool ReplayPlayer::_check_position() {
    // Before the first tick there is nothing to compare, and _tick - 1 would wrap. The fingerprint
    // after tick 1 sits at index 0.
    if (_tick == 0) return true;
    const glm::vec3 position = _player.global_position();
    if (Replay::position_fingerprint(position.x, position.y, position.z) ==
        _replay.fingerprints[_tick - 1]) {
        return true;
    }
    _mismatch(_tick, "the ball's position differs from the recording");
    return false;
}

void ReplayPlayer::_throw(float offset) {
    // The shield flies toward the offset the ball had when it went.
    _player.target_offset = offset;
    _player.throw_shield();
}

void ReplayPlayer::_arm_oldest_shield() {
    // Thrown shields fly beside the ball, in the order they were thrown.
    Node* scene = _player.parent();
    if (!scene) return;
    // The first child that is alive and not armed is therefore the oldest. Other nodes cast to
    // null and are skipped, and when none qualifies nothing is armed.
    for (std::size_t i = 0; i < scene->child_count(); ++i) {
        auto* shield = dynamic_cast<ShieldProjectile*>(scene->child(i));
        if (shield && shield->alive() && !shield->armed()) {
            shield->arm();
            return;
        }
    }
}

void ReplayPlayer::_mismatch(std::uint32_t tick, std::string what) {
    _done = true;
    _verdict.verified = false;
    _verdict.mismatch_tick = tick;
    _verdict.message = "mismatch at tick " + std::to_string(tick) + ": " + what;
}
