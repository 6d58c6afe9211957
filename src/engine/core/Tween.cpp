/*
 * Lays tracks out on a timeline and plays them through their setters. The float, scale and
 * position variants wrap their target in a lambda and pass through tween_value, which fixes the
 * track's start time as it is added. The parallel flags therefore have to be set before the track
 * they concern. _step then compares the elapsed time with each track's start and duration.
 */
#include "engine/core/Tween.h"

#include <algorithm>

#include "engine/core/BasisParts.h"
#include "engine/core/Node3D.h"

float Tween::ease(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::LINEAR:
            return t;
        case Ease::BACK_OUT: {
            // Overshoots by about 10 % before it settles.
            constexpr float s = 1.70158f;
            const float u = t - 1.0f;
            // At t = 0, u is -1 and the bracket gives -1, so the result is 0; at t = 1, u is 0 and
            // the result is 1.
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::CUBIC_OUT: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
    }
    return t;
}

Tween& Tween::set_parallel(bool parallel) {
    _parallel = parallel;
    return *this;
}

Tween& Tween::parallel() {
    _next_parallel = true;
    return *this;
}

Tween& Tween::tween_value(Setter setter, glm::vec4 from, glm::vec4 to, double duration, Ease ease) {
    // With all 8 tracks taken, a further one is dropped without notice.
    if (_track_count == MAX_TRACKS) return *this;
    const bool together = (_parallel || _next_parallel) && _track_count > 0;
    _next_parallel = false;
    // A sequential track opens a new group at the latest end so far. After a 1 s track and a
    // parallel 2 s track, both starting at 0, the next sequential one starts at 2.
    if (!together) _group_start = _end;
    Track& track = _tracks[_track_count++];
    track.setter = std::move(setter);
    track.from = from;
    track.to = to;
    track.start = _group_start;
    track.duration = std::max(duration, 0.0);
    track.ease = ease;
    track.done = false;
    _end = std::max(_end, track.start + track.duration);
    return *this;
}

Tween& Tween::tween_float(std::function<void(float)> setter, float from, float to, double duration,
                          Ease ease) {
    return tween_value([setter = std::move(setter)](const glm::vec4& v) { setter(v.x); },
                       glm::vec4(from), glm::vec4(to), duration, ease);
}

Tween& Tween::tween_scale(Node3D& node, glm::vec3 from, glm::vec3 to, double duration, Ease ease) {
    // Only the address is kept, so the node must outlive the tween's last step.
    Node3D* target = &node;
    return tween_value(
        [target](const glm::vec4& v) {
            target->set_basis(basis::with_scale(target->basis(), glm::vec3(v)));
        },
        glm::vec4(from, 0.0f), glm::vec4(to, 0.0f), duration, ease);
}

Tween& Tween::tween_position(Node3D& node, glm::vec3 from, glm::vec3 to, double duration,
                             Ease ease) {
    Node3D* target = &node;
    return tween_value([target](const glm::vec4& v) { target->set_position(glm::vec3(v)); },
                       glm::vec4(from, 0.0f), glm::vec4(to, 0.0f), duration, ease);
}

void Tween::_reset(const Node* owner, std::uint32_t generation) {
    for (std::size_t i = 0; i < _track_count; ++i)
        _tracks[i].setter = nullptr;
    _track_count = 0;
    _elapsed = 0.0;
    _group_start = 0.0;
    _end = 0.0;
    _parallel = false;
    _next_parallel = false;
    _running = generation != 0;  // generation 0 marks a free slot
    _owner = owner;
    _generation = generation;
}

bool Tween::_step(double delta) {
    _elapsed += delta;
    bool pending = false;
    for (std::size_t i = 0; i < _track_count; ++i) {
        Track& track = _tracks[i];
        if (track.done) continue;
        if (_elapsed < track.start) {
            pending = true;
            continue;
        }
        // A track without duration completes as soon as its start is reached, which also avoids
        // dividing by zero. A delta that spans several tracks completes them in the order they
        // were added.
        const double local = track.duration > 0.0 ? (_elapsed - track.start) / track.duration : 1.0;
        if (local >= 1.0) {
            track.done = true;
            // The end value is passed as given, so no rounding from the easing remains.
            track.setter(track.to);
            continue;
        }
        const float weight = ease(track.ease, static_cast<float>(local));
        track.setter(track.from + (track.to - track.from) * weight);
        pending = true;
    }
    return pending;
}
