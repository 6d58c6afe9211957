#pragma once

#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "engine/core/Node3D.h"
#include "engine/core/Random.h"
#include "engine/core/Transform3D.h"
#include "game/CurveEvent.h"
#include "game/TrackSegment.h"

class Coin;
class Planet;

// A rigid transform of one segment: -Z along the track, +X right, +Y up from the floor.
using TrackFrame = Transform3D;

// Lays a track without end from a ring of ten segments along a heading that changes
// by events, recycles the segment the ball has left behind to the front, and
// publishes the frame of the segment nearest the ball. Sits at the world origin,
// unrotated, so a segment's transform is its world transform.
class TrackGenerator : public Node3D {
public:
    static constexpr double SEGMENT_LENGTH = 12.0;
    static constexpr int SEGMENT_COUNT = 10;
    static constexpr int SAFE_SEGMENTS = 3;
    static constexpr double RECYCLE_BEHIND = 16.0;
    static constexpr double TRACK_START_Z = 12.0;
    static constexpr int COINS_PER_ROW = 3;
    static constexpr int DECOR_PER_SEGMENT = 3;
    static constexpr double OBSTACLE_REVEAL_DIST = 46.0;
    static constexpr double FLOOR_OVERLAP = 0.06;
    static constexpr double TURN_TOTAL_MIN = 0.5;
    static constexpr double TURN_TOTAL_MAX = 1.6;
    static constexpr double TURN_MAX_STEP = 0.35;
    static constexpr double TURN_FLAT_PITCH = 0.06;
    static constexpr double DROP_PITCH_MIN = 0.3;
    static constexpr double DROP_PITCH_MAX = 0.55;
    static constexpr double CLIMB_PITCH_MIN = 0.14;
    static constexpr double CLIMB_PITCH_MAX = 0.26;
    static constexpr double PITCH_APPROACH = 0.4;
    static constexpr double TRACK_WIDTH = 7.2;
    // A seam gets a joint only when both segments' pitches are below this.
    static constexpr double JOINT_FLAT_PITCH = 0.07;
    static constexpr glm::vec3 JOINT_SIZE{8.0f, 1.0f, 3.0f};
    // How far inside the floor's edges the joint is drawn; it collides at JOINT_SIZE.
    static constexpr float JOINT_LOOK_INSET = 0.02f;

    TrackGenerator();

    double difficulty = 0.0;
    // Anything with a world position; nothing happens per tick without it.
    const Node3D* target = nullptr;
    TrackFrame current_frame;
    double current_yaw = 0.0;
    double current_pitch = 0.0;

    // Builds the ring once and lays it; a second call does nothing.
    void build_world();
    // Lays the existing ring again from the track's start.
    void reset();
    // The frame of the segment nearest `pos` along its own axis; among equals the one
    // nearer the front of the ring. current_frame while there are no segments.
    TrackFrame get_frame_at(const glm::vec3& pos) const;

    // The ring, front (furthest behind) first.
    const std::vector<TrackSegment*>& segments() const { return _segments; }
    int next_index() const { return _next_index; }
    // Every coin slot of the ring, for the magnet.
    std::span<Coin* const> coins() const { return _coins; }
    Random& rng() { return _rng; }
    const TrackSegment::Look& look() const { return _look; }
    Planet& planet() const { return *_planet; }

    // --- The heading, open to the population code and the tests.
    glm::dvec3 _head_pos{0.0};  // where the next segment starts
    double _yaw = 0.0;          // heading of the segment placed last
    double _pitch = 0.0;
    CurveEvent _event = CurveEvent::STRAIGHT;
    int _event_left = 0;
    double _event_yaw_step = 0.0;
    double _event_pitch_target = 0.0;
    int _next_index = 0;  // index of the next segment to place, from 0 at each reset

    void _pick_event();
    void _advance_heading();
    void _place_segment(TrackSegment& seg, int index);

    // Wraps an angle into [-pi, pi).
    static double wrap_angle(double angle);

protected:
    void _ready() override;
    void _physics_process(double delta) override;

private:
    void _build_look();
    void _build_planet();
    void _reposition_planet();
    // Cuts the strips where `seg`, placed now, meets the segment placed before it.
    void _join_strips(TrackSegment& seg);
    std::size_t _nearest_segment(const glm::vec3& pos) const;
    bool _is_behind(const TrackSegment& seg, const glm::vec3& pos) const;
    void _apply_joint_rule(TrackSegment& seg, double prev_yaw, double prev_pitch);

    // --- Population and reveal of a segment's slots.
    void _populate(TrackSegment& seg, int index);
    void _place_decoration(TrackSegment::Decoration& slot, const SegmentLayout::Decoration& placed);
    void _reveal_pending(const glm::vec3& forward);
    void _animate_decor(double delta);

    std::vector<TrackSegment*> _segments;
    std::vector<Coin*> _coins;
    double _decor_time = 0.0;
    Random _rng;
    TrackSegment::Look _look;
    Planet* _planet = nullptr;
    TrackSegment* _last_placed = nullptr;  // the back of the ring, once it is laid
};
