/*
 * Turns input into changes of the player's target_offset and into shield throws. Events pass the
 * throw action first, then the tap check in every control mode, then the drag handling in drag
 * mode only. Keys and tilt are polled in the physics tick instead, keys first. Nothing happens
 * without a player; the camera is needed only to find the ball on the screen when a drag begins.
 */
#include "game/InputController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/input/InputEventScreenDrag.h"
#include "engine/input/InputEventScreenTouch.h"
#include "game/CameraController.h"
#include "game/Player.h"
#include "services/Global.h"
#include "services/Services.h"

namespace {
// Marks a drag as held by the mouse, where a touch drag keeps its finger's index, so that letting
// go of one pointer does not end the drag of another.
constexpr int MOUSE_POINTER = -1;

// A left-button event made by the player's mouse, not one made up from a touch.
const InputEventMouseButton* own_left_button(const InputEvent& event) {
    const auto* button = event.as<InputEventMouseButton>();
    if (!button || button->emulated_from_touch) return nullptr;
    return button->button_index == InputEventMouseButton::LEFT ? button : nullptr;
}

const InputEventMouseMotion* own_motion(const InputEvent& event) {
    const auto* motion = event.as<InputEventMouseMotion>();
    return motion && !motion->emulated_from_touch ? motion : nullptr;
}
}  // namespace

void InputController::set_active(bool active) {
    _active = active;
    if (!active) _dragging = false;
}

void InputController::_unhandled_input(InputEvent& event) {
    if (!_active || !player) return;
    // The action uses up its event: a button bound to it begins neither a tap nor a drag.
    if (tree()->input().event_is_action_pressed(event, "throw_shield")) {
        _throw_shield();
        return;
    }
    // One press may begin both a tap and a drag; how long it lasts and how far it moves decide
    // whether its release also throws.
    _handle_tap(event);
    if (global().control_mode != "drag") return;
    _handle_drag(event);
}

void InputController::_handle_tap(const InputEvent& event) {
    if (const auto* touch = event.as<InputEventScreenTouch>()) {
        touch->pressed ? _begin_tap(touch->position) : _end_tap(touch->position);
    } else if (const auto* button = own_left_button(event)) {
        button->pressed ? _begin_tap(button->position) : _end_tap(button->position);
    } else if (const auto* drag = event.as<InputEventScreenDrag>()) {
        _cancel_tap_if_moved(drag->position);
    } else if (const auto* motion = own_motion(event)) {
        _cancel_tap_if_moved(motion->position);
    }
}

void InputController::_handle_drag(const InputEvent& event) {
    if (const auto* touch = event.as<InputEventScreenTouch>()) {
        if (touch->pressed) {
            _try_grab(touch->position, touch->index);
        } else if (touch->index == _drag_pointer) {
            _dragging = false;
        }
    } else if (const auto* drag = event.as<InputEventScreenDrag>()) {
        if (_dragging && drag->index == _drag_pointer) _update_drag(drag->position.x);
    } else if (const auto* button = own_left_button(event)) {
        if (button->pressed) {
            _try_grab(button->position, MOUSE_POINTER);
        } else if (_drag_pointer == MOUSE_POINTER) {
            _dragging = false;
        }
    } else if (const auto* motion = own_motion(event)) {
        if (_dragging && _drag_pointer == MOUSE_POINTER) _update_drag(motion->position.x);
    }
}

void InputController::_begin_tap(const glm::vec2& position) {
    _tap_time = _now();
    _tap_pos = position;
    _tap_candidate = true;
}

void InputController::_end_tap(const glm::vec2& position) {
    // Both times are whole milliseconds; compare them as such, so 0.25 s is 0.25 s.
    const double elapsed_ms = std::round((_now() - _tap_time) * 1000.0);
    // The limit itself is too long: 249 ms still counts as a tap, 250 ms does not.
    const bool quick = elapsed_ms < TAP_MAX_TIME * 1000.0;
    const bool still = glm::distance(position, _tap_pos) < TAP_MOVE_MAX;
    // The candidate flag catches a pointer that wandered off and came back, which the distance at
    // release alone would take for still.
    if (_tap_candidate && quick && still) _throw_shield();
    _tap_candidate = false;
}

void InputController::_cancel_tap_if_moved(const glm::vec2& position) {
    if (_tap_candidate && glm::distance(position, _tap_pos) > TAP_MOVE_MAX) _tap_candidate = false;
}

void InputController::_throw_shield() {
    player->throw_shield();
}

void InputController::_try_grab(const glm::vec2& position, int pointer) {
    // A second pointer cannot take over a drag under way.
    if (_dragging || !camera) return;
    const double width = _view_width();
    // Without a view there is no screen to find the ball on.
    if (width <= 0.0) return;
    const glm::vec2 ball = camera->screen_position(player->global_position());
    // On a view 1000 wide, a press up to 450 from the ball takes hold of it.
    const double radius = width * GRAB_RADIUS_FACTOR;
    if (glm::distance(position, ball) > radius) return;
    _dragging = true;
    _drag_pointer = pointer;
    _last_drag_x = position.x;
    grab_started.emit();
}

void InputController::_update_drag(double x) {
    const double width = _view_width();
    if (width <= 0.0) return;
    // Measured as a share of the view's width, so the same sweep steers alike at any resolution:
    // 100 of 1000 at sensitivity 1 moves the target by 0.26 of the track's width.
    const double change = (x - _last_drag_x) / width * Global::TRACK_WIDTH * DRAG_BASE *
                          global().drag_sensitivity * _invert_factor();
    // Moves on even when the target is held at its limit, so turning the finger back steers back
    // at once.
    _last_drag_x = x;
    _move_target(change);
}

void InputController::_physics_process(double delta) {
    if (!_active || !player) return;
    // Keys win the tick; tilt acting as well would pull the target back to its own position.
    if (_steer_by_keys(delta)) return;
    if (global().control_mode == "gyro") _steer_by_tilt(delta);
}

bool InputController::_steer_by_keys(double delta) {
    const Input& input = tree()->input();
    const double axis =
        (input.get_action_strength("steer_right") - input.get_action_strength("steer_left")) *
        _invert_factor();
    // Left and right held equally cancel out and count as no key, which leaves the tick to tilt.
    if (axis == 0.0) return false;
    _move_target(axis * KEY_STEER_SPEED * delta);
    return true;
}

void InputController::_steer_by_tilt(double delta) {
    const Input& input = tree()->input();
    glm::vec3 reading = input.get_gravity();
    // A gravity reading shorter than 1 counts as absent and the accelerometer stands in. If that
    // is no longer than 1 either, the target stays where it is.
    if (glm::dot(reading, reading) < 1.0f) reading = input.get_accelerometer();
    if (glm::dot(reading, reading) <= 1.0f) return;
    // A reading of 1.75 is half tilt, and 3.5 or more is full. Unlike keys and drags, tilt names a
    // position to go to, not a change.
    const double tilt = std::clamp(reading.x / GYRO_TILT_FULL, -1.0, 1.0) * _invert_factor();
    const double desired = std::clamp(tilt * Global::MAX_STEER_OFFSET * global().gyro_sensitivity,
                                      -Global::MAX_STEER_OFFSET, Global::MAX_STEER_OFFSET);
    // Closes the same share of the gap in a given time whatever the tick rate: at 60 ticks a
    // second about 14% each tick. The share stays below 1, so the target never overshoots.
    const double closing = 1.0 - std::exp(-GYRO_RESPONSE * delta);
    player->target_offset += (desired - player->target_offset) * closing;
}

void InputController::_move_target(double change) {
    player->target_offset = std::clamp(player->target_offset + change, -Global::MAX_STEER_OFFSET,
                                       Global::MAX_STEER_OFFSET);
}

double InputController::_invert_factor() const {
    // Asked at each move: an inversion that begins in the middle of a drag turns the moves that
    // follow, not the offset already reached.
    return player->invert_time_left > 0.0 ? -1.0 : 1.0;
}

double InputController::_now() const {
    return static_cast<double>(tree()->clock().ticks_msec()) / 1000.0;
}

double InputController::_view_width() const {
    return tree()->input().view_size().x;
}
