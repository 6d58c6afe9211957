#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"

class CameraController;
class InputEvent;
class Player;

// Turns touches, the mouse, keys and tilt into moves of the ball's steering target,
// and short taps into shield throws. It never moves the ball itself. Acts only while
// active (during a run); settings are read afresh at every event and tick.
class InputController : public Node {
public:
    static constexpr double GRAB_RADIUS_FACTOR = 0.45;
    static constexpr double DRAG_BASE = 2.6;
    static constexpr double GYRO_TILT_FULL = 3.5;
    static constexpr double GYRO_RESPONSE = 9.0;
    static constexpr double KEY_STEER_SPEED = 7.0;
    static constexpr double TAP_MAX_TIME = 0.25;
    static constexpr double TAP_MOVE_MAX = 24.0;

    explicit InputController(std::string name = "InputController") : Node(std::move(name)) {}

    // Not owned; set when the main scene starts.
    Player* player = nullptr;
    CameraController* camera = nullptr;

    // Off also drops a drag under way.
    void set_active(bool active);
    bool is_active() const { return _active; }
    bool is_dragging() const { return _dragging; }

    Signal<> grab_started;

protected:
    void _unhandled_input(InputEvent& event) override;
    void _physics_process(double delta) override;
    // The ball decides whether a shield goes; its answer does not matter here.
    virtual void _throw_shield();

private:
    void _handle_tap(const InputEvent& event);
    void _handle_drag(const InputEvent& event);
    void _begin_tap(const glm::vec2& position);
    void _end_tap(const glm::vec2& position);
    void _cancel_tap_if_moved(const glm::vec2& position);
    void _try_grab(const glm::vec2& position, int pointer);
    void _update_drag(double x);
    bool _steer_by_keys(double delta);
    void _steer_by_tilt(double delta);
    void _move_target(double change);
    double _invert_factor() const;
    double _now() const;
    double _view_width() const;

    bool _active = false;
    bool _dragging = false;
    int _drag_pointer = -1;
    double _last_drag_x = 0.0;
    double _tap_time = 0.0;
    glm::vec2 _tap_pos{0.0f};
    bool _tap_candidate = false;
};
