/*
 * Keeps an endless track going with a fixed ring of segments. A head made of _head_pos, _yaw and
 * _pitch lays them one after another: each placement advances the curve, sets the transform, fits
 * the seam to the previous segment and fills the segment from a SegmentLayout. Every physics tick
 * publishes the frame nearest the target, moves segments left behind to the far end and reveals
 * obstacles that have come within reach. Recycling relies on _segments staying in travel order.
 * build_world has to run before there is a track to follow.
 */
#include "game/TrackGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets/NoiseTexture.h"
#include "engine/physics/StaticBody3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Primitives.h"
#include "game/BoosterPad.h"
#include "game/Coin.h"
#include "game/EdgeStrip.h"
#include "game/Obstacle.h"
#include "game/Planet.h"
#include "game/PowerUp.h"
#include "game/TrackPrograms.h"
#include "services/RandomStreams.h"

// _populate copies layouts into segment slots index by index, so the sizes must agree. The last
// check makes curves and hazards start at the same index.
static_assert(SegmentLayout::COINS == TrackGenerator::COINS_PER_ROW);
static_assert(SegmentLayout::DECOR_SLOTS == TrackGenerator::DECOR_PER_SEGMENT);
static_assert(SegmentLayout::FIRST_LAYOUT_INDEX_WITH_HAZARDS == TrackGenerator::SAFE_SEGMENTS);

namespace {
double lerp(double from, double to, double weight) {
    return from + (to - from) * weight;
}
}  // namespace

TrackGenerator::TrackGenerator() : Node3D("TrackGenerator") {
    _segments.reserve(SEGMENT_COUNT);
}

void TrackGenerator::_ready() {
    _rng.seed(Random::clock_seed(random_stream::TRACK));
    _build_look();
}

void TrackGenerator::_build_look() {
    _look.floor_mat = track_programs::make_floor_material();
    _look.strip_mat = track_programs::make_strip_material();
    const float width = static_cast<float>(TRACK_WIDTH);
    const float length = static_cast<float>(SEGMENT_LENGTH + FLOOR_OVERLAP);
    _look.floor_mesh = primitives::box({{width, 1.0f, length}}, _look.floor_mat);
    // The joint's box is wider than the track so that it fills a turn's outer wedge;
    // drawn that wide it would stick out past the edge strips at every seam. Drawn a
    // hair inside the floor's edge, it still covers the wedge (at most 3.55 out).
    const glm::vec3 joint_look{width - 2.0f * JOINT_LOOK_INSET, JOINT_SIZE.y, JOINT_SIZE.z};
    _look.joint_mesh = primitives::box({joint_look}, _look.floor_mat);
    NoiseTexture rock;
    rock.kind = NoiseTexture::Kind::CELLULAR;
    rock.seed = 9;
    rock.frequency = 0.06f;
    _look.asteroid_mat = std::make_shared<Material>();
    _look.asteroid_mat->albedo_color = {0.42f, 0.4f, 0.52f, 1.0f};
    _look.asteroid_mat->albedo_texture = rock.generate();
    _look.asteroid_mat->roughness = 1.0f;
    // Seven facets around and four rings: a low-poly rock.
    _look.asteroid_mesh = primitives::sphere({1.0f, 2.0f, 7, 4}, _look.asteroid_mat);
    _look.decor_crystal_scene = Obstacle::model_scene(Obstacle::CRYSTAL);
    _build_planet();
}

void TrackGenerator::_build_planet() {
    _planet = &create_child<Planet>();
}

void TrackGenerator::_reposition_planet() {
    // Without a target the planet is placed relative to the world origin.
    const glm::vec3 base = target ? target->global_position() : glm::vec3(0.0f);
    _planet->reposition(base, -current_frame.basis[2], current_frame.basis[0], _rng);
}

void TrackGenerator::build_world() {
    // A second call leaves the existing ring alone.
    if (!_segments.empty()) return;
    // The planet is the last thing _build_look makes, so a missing one means _ready has not run
    // yet.
    if (!_planet) _build_look();
    // One flat list of the coins of all segments. Recycling reuses the same nodes, so these
    // pointers need no refresh.
    _coins.reserve(SEGMENT_COUNT * COINS_PER_ROW);
    for (int i = 0; i < SEGMENT_COUNT; ++i) {
        TrackSegment& seg = create_child<TrackSegment>(_look, _rng);
        _segments.push_back(&seg);
        _coins.insert(_coins.end(), seg.coins.begin(), seg.coins.end());
    }
    reset();
}

// Lays the whole ring again from the start line. The generator is not reseeded here: the new track
// continues from wherever the random sequence stands.
void TrackGenerator::reset() {
    _next_index = 0;
    _head_pos = {0.0, 0.0, TRACK_START_Z};
    _yaw = 0.0;
    _pitch = 0.0;
    _event = CurveEvent::STRAIGHT;
    _event_left = 0;
    // Otherwise the first segment's strips would be fitted to the end of the previous track.
    _last_placed = nullptr;
    for (TrackSegment* seg : _segments) {
        _place_segment(*seg, _next_index);
        ++_next_index;
    }
    // Set before the planet is placed, which reads this frame, and before the next tick for other
    // readers.
    if (!_segments.empty()) current_frame = _segments.front()->transform();
    current_yaw = 0.0;
    current_pitch = 0.0;
    _reposition_planet();
}

// Brings an angle into the range from -pi up to but not including pi: 3.5 becomes 3.5 - 6.283 =
// -2.783.
double TrackGenerator::wrap_angle(double angle) {
    constexpr double PI = std::numbers::pi;
    return angle - 2.0 * PI * std::floor((angle + PI) / (2.0 * PI));
}

// One roll is compared with rising thresholds. On a nearly level track the chances are 40% turn,
// 22% drop, 13% climb and 25% straight; on a slope they are 35% drop, 20% climb and 45% straight.
void TrackGenerator::_pick_event() {
    const bool can_turn = std::abs(_pitch) < TURN_FLAT_PITCH;
    const double roll = _rng.randf();
    if (can_turn && roll < 0.4) {
        _event = CurveEvent::TURN;
        const double total =
            _rng.randf_range(TURN_TOTAL_MIN, TURN_TOTAL_MAX) * lerp(0.8, 1.15, difficulty);
        // Rounding up keeps each step within TURN_MAX_STEP: a total of 2.5 steps' worth is spread
        // over 3 segments. A turn takes at least 2.
        _event_left = std::max(2, static_cast<int>(std::ceil(total / TURN_MAX_STEP)));
        const double direction = _rng.randf() < 0.5 ? -1.0 : 1.0;
        _event_yaw_step = direction * total / _event_left;
        // Turns are level. Only a slope below TURN_FLAT_PITCH gets here, so the snap to zero is
        // small.
        _pitch = 0.0;
    } else if (roll < (can_turn ? 0.62 : 0.35)) {
        _event = CurveEvent::DROP;
        _event_left = static_cast<int>(_rng.randi_range(3, 4));
        _event_pitch_target = -_rng.randf_range(DROP_PITCH_MIN, DROP_PITCH_MAX);
    } else if (roll < (can_turn ? 0.75 : 0.55)) {
        _event = CurveEvent::CLIMB;
        _event_left = static_cast<int>(_rng.randi_range(2, 3));
        _event_pitch_target = _rng.randf_range(CLIMB_PITCH_MIN, CLIMB_PITCH_MAX);
    } else {
        _event = CurveEvent::STRAIGHT;
        _event_left = static_cast<int>(_rng.randi_range(2, 3));
    }
}

void TrackGenerator::_advance_heading() {
    // The count is in segments, and a new event already shapes the current one: a count of 3
    // covers this segment and the next two.
    if (_event_left <= 0) _pick_event();
    --_event_left;
    switch (_event) {
        case CurveEvent::TURN:
            _yaw = wrap_angle(_yaw + _event_yaw_step);
            break;
        case CurveEvent::DROP:
        case CurveEvent::CLIMB:
            // Each segment covers the PITCH_APPROACH share of the remaining gap, starting from
            // whatever pitch the last event left.
            _pitch = lerp(_pitch, _event_pitch_target, PITCH_APPROACH);
            break;
        case CurveEvent::STRAIGHT:
            _pitch = lerp(_pitch, 0.0, PITCH_APPROACH);
            break;
    }
}

void TrackGenerator::_place_segment(TrackSegment& seg, int index) {
    // Saved before the heading advances, because the joint needs the angles on both sides of the
    // seam.
    const double prev_yaw = _yaw;
    const double prev_pitch = _pitch;
    // The first segments keep the straight, level heading that reset sets.
    if (index >= SAFE_SEGMENTS) _advance_heading();
    const glm::dmat3 rotation(
        basis::from_euler(static_cast<float>(_pitch), static_cast<float>(_yaw)));
    // The head marks the start edge while a segment's origin is its centre, so half a length leads
    // to the origin and a whole one to the next head. The head is kept in double precision so that
    // rounding builds up far more slowly over a long run.
    const glm::dvec3 half_ahead = rotation * glm::dvec3(0.0, 0.0, -SEGMENT_LENGTH * 0.5);
    seg.set_transform({glm::mat3(rotation), glm::vec3(_head_pos + half_ahead)});
    seg.yaw = _yaw;
    seg.pitch = _pitch;
    seg.event = _event;
    _head_pos += half_ahead * 2.0;
    _apply_joint_rule(seg, prev_yaw, prev_pitch);
    _join_strips(seg);
    _populate(seg, index);
    // The segment has jumped to a new place, and drawing must not blend it from the old one.
    seg.reset_physics_interpolation();
}

void TrackGenerator::_apply_joint_rule(TrackSegment& seg, double prev_yaw, double prev_pitch) {
    // The joint box serves only seams that are nearly level on both sides; elsewhere it loses its
    // collision along with its look.
    const bool flat =
        std::abs(prev_pitch) < JOINT_FLAT_PITCH && std::abs(_pitch) < JOINT_FLAT_PITCH;
    seg.joint->set_visible(flat);
    seg.joint->set_collision_enabled(flat);
    if (!flat) return;
    // Turns the box halfway back toward the previous heading: from yaw 0.2 to 0.4 it gets -0.1 in
    // the segment's own axes. Wrapping keeps the difference small when a turn crosses pi.
    const float half_turn = static_cast<float>(wrap_angle(prev_yaw - _yaw) * 0.5);
    seg.joint->set_transform(
        {basis::rotation_y(half_turn),
         {0.0f, TrackSegment::JOINT_Y, static_cast<float>(SEGMENT_LENGTH) * 0.5f}});
}

void TrackGenerator::_join_strips(TrackSegment& seg) {
    // A recycled segment still has its old fit. Its far end stays unfitted until the next segment
    // is placed and reaches it through _last_placed.
    for (EdgeStrip* strip : seg.edges)
        strip->fit_end(EdgeStrip::End::FINISH, std::nullopt);
    if (!_last_placed) {
        for (EdgeStrip* strip : seg.edges)
            strip->fit_end(EdgeStrip::End::START, std::nullopt);
        _last_placed = &seg;
        return;
    }
    // Segment bases are pure rotations: the transpose takes world into segment axes.
    const glm::mat3& own = seg.basis();
    const glm::mat3& previous = _last_placed->basis();
    // The strips on each side of the seam receive the other segment's forward direction in their
    // own axes.
    const glm::vec3 previous_forward = glm::transpose(own) * -previous[2];
    const glm::vec3 own_forward = glm::transpose(previous) * -own[2];
    for (EdgeStrip* strip : seg.edges)
        strip->fit_end(EdgeStrip::End::START, previous_forward);
    for (EdgeStrip* strip : _last_placed->edges)
        strip->fit_end(EdgeStrip::End::FINISH, own_forward);
    _last_placed = &seg;
}

// Compares distances along each segment's own travel axis, so height and sideways offset do not
// count. A tie keeps the earlier segment. An empty ring would give index 0, so callers check for
// that first.
std::size_t TrackGenerator::_nearest_segment(const glm::vec3& pos) const {
    std::size_t best = 0;
    float best_az = 0.0f;
    for (std::size_t i = 0; i < _segments.size(); ++i) {
        const Transform3D& frame = _segments[i]->transform();
        const float az = std::abs(glm::dot(pos - frame.origin, frame.basis[2]));
        if (i == 0 || az < best_az) {
            best = i;
            best_az = az;
        }
    }
    return best;
}

TrackFrame TrackGenerator::get_frame_at(const glm::vec3& pos) const {
    if (_segments.empty()) return current_frame;
    return _segments[_nearest_segment(pos)]->transform();
}

bool TrackGenerator::_is_behind(const TrackSegment& seg, const glm::vec3& pos) const {
    const Transform3D& frame = seg.transform();
    const double ahead = glm::dot(pos - frame.origin, -frame.basis[2]);
    // The distance is taken from the centre, so half a length is added to reach the far edge
    // before RECYCLE_BEHIND counts.
    return ahead > SEGMENT_LENGTH * 0.5 + RECYCLE_BEHIND;
}

void TrackGenerator::_physics_process(double delta) {
    _planet->spin(delta);
    if (!target || _segments.empty()) return;
    const glm::vec3 pos = target->global_position();

    const TrackSegment& nearest = *_segments[_nearest_segment(pos)];
    // Copied before the recycling below, which may re-place the segment it came from if the target
    // has jumped far ahead.
    current_frame = nearest.transform();
    current_yaw = nearest.yaw;
    current_pitch = nearest.pitch;

    // At most a whole ring per tick, whatever the target does.
    for (int recycled = 0; recycled < SEGMENT_COUNT && _is_behind(*_segments.front(), pos);
         ++recycled) {
        TrackSegment* seg = _segments.front();
        // The front is the oldest segment. Moving its pointer to the back keeps travel order, so
        // testing the front alone is enough.
        std::rotate(_segments.begin(), _segments.begin() + 1, _segments.end());
        _place_segment(*seg, _next_index);
        ++_next_index;
    }

    const glm::vec3 forward = -current_frame.basis[2];
    if (_planet->passed(pos, forward)) _reposition_planet();
    _reveal_pending(forward);
    _animate_decor(delta);
}

// --- Population and reveal.

void TrackGenerator::_populate(TrackSegment& seg, int index) {
    for (Obstacle* obstacle : seg.obstacles)
        obstacle->deactivate();
    for (Coin* coin : seg.coins)
        coin->deactivate();
    seg.powerup->deactivate();
    seg.booster->deactivate();
    // Switching off draws nothing, so drawing the layout after it keeps the draw order.
    const SegmentLayout layout =
        SegmentLayout::draw(_rng, index, difficulty, seg.event == CurveEvent::STRAIGHT);
    // Obstacles are only noted here. _reveal_pending switches them on once the ball is near.
    seg.pending = layout.pending;
    seg.pending_count = layout.pending_count;
    seg.revealed = false;
    if (layout.coin_lane != SegmentLayout::NO_LANE) {
        const float x = SegmentLayout::lane_x(layout.coin_lane);
        for (std::size_t i = 0; i < seg.coins.size(); ++i) {
            seg.coins[i]->set_position({x, SegmentLayout::COIN_HEIGHT, SegmentLayout::COIN_Z[i]});
            seg.coins[i]->activate();
        }
    }
    if (layout.item_type) {
        glm::vec3 place = SegmentLayout::ITEM_PLACE;
        place.x = SegmentLayout::lane_x(layout.item_lane);
        seg.powerup->set_position(place);
        seg.powerup->activate(*layout.item_type);
    }
    if (layout.has_booster) {
        seg.booster->set_position(layout.booster_position);
        seg.booster->activate();
    }
    for (std::size_t i = 0; i < seg.decor.size(); ++i)
        _place_decoration(seg.decor[i], layout.decor[i]);
}

void TrackGenerator::_place_decoration(TrackSegment::Decoration& slot,
                                       const SegmentLayout::Decoration& placed) {
    // A hidden decoration keeps its old values; it does not move until shown again.
    slot.node->set_visible(placed.shown);
    if (!placed.shown) return;
    slot.euler = placed.euler;
    slot.scale = placed.scale;
    // Kept apart from the node's position, because the bobbing computes the height afresh from it
    // each tick.
    slot.base_y = placed.position.y;
    slot.spin = placed.spin;
    slot.bob_amp = placed.bob_amp;
    slot.bob_speed = placed.bob_speed;
    slot.bob_phase = placed.bob_phase;
    slot.node->set_position(placed.position);
    slot.node->set_rotation_scale(slot.euler, slot.scale);
}

void TrackGenerator::_reveal_pending(const glm::vec3& forward) {
    const glm::vec3 at = target->global_position();
    for (TrackSegment* seg : _segments) {
        if (seg->revealed) continue;
        // A segment whose centre is already behind the ball counts as within reach.
        const double ahead = glm::dot(seg->position() - at, forward);
        if (ahead >= OBSTACLE_REVEAL_DIST) continue;
        for (int i = 0; i < seg->pending_count; ++i) {
            const SegmentLayout::PendingObstacle& record = seg->pending[i];
            // The lane doubles as the index of the obstacle node. It gets the generator the
            // layouts use, so any number drawn there shifts later layouts.
            seg->obstacles[record.lane]->activate(record.type, _rng);
        }
        // Set even when nothing was pending, so the segment is skipped until _populate clears the
        // flag.
        seg->revealed = true;
    }
}

void TrackGenerator::_animate_decor(double delta) {
    _decor_time += delta;
    const auto dt = static_cast<float>(delta);
    for (TrackSegment* seg : _segments) {
        for (TrackSegment::Decoration& slot : seg->decor) {
            if (!slot.node->visible()) continue;
            slot.euler += slot.spin * dt;
            slot.node->set_rotation_scale(slot.euler, slot.scale);
            glm::vec3 position = slot.node->position();
            // Computed from the base rather than added to the last height, so errors cannot pile
            // up: base 4 with amplitude 0.5 stays between 3.5 and 4.5.
            position.y = slot.base_y + std::sin(static_cast<float>(_decor_time) * slot.bob_speed +
                                                slot.bob_phase) *
                                           slot.bob_amp;
            slot.node->set_position(position);
        }
    }
}
