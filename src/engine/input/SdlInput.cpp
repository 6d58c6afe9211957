/*
 * Drains SDL's event queue and passes what it finds to the scene tree. Keys, pointers, fingers,
 * buttons and sticks become InputEvents for dispatch_input, while focus, view size, controller
 * connections and sensor readings go straight to the tree's Input. Mouse positions are scaled by a
 * points-to-pixels factor that is refreshed on each size change, and finger positions by the view
 * size set at the same moment. Controllers and sensors are opened here and closed in the
 * destructor. Vibration runs the other way, from a signal of Input to the open controllers.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/InputEventJoypadButton.h"
#include "engine/input/InputEventJoypadMotion.h"
#include "engine/input/InputEventKey.h"
#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/input/InputEventMouseWheel.h"
#include "engine/input/InputEventScreenDrag.h"
#include "engine/input/InputEventScreenTouch.h"

namespace {
// The same mask is used to start and to quit, which keeps SDL's per-subsystem reference counts
// balanced.
constexpr Uint32 SUBSYSTEMS = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
#ifdef __ANDROID__
// Android's sensor type number for gravity; SDL reports it as a non-portable type.
constexpr int ANDROID_SENSOR_TYPE_GRAVITY = 9;
#endif

// A signed 16-bit reading reaches one step further down than up: -32768 / 32767 is slightly below
// -1, so the clamp brings it back to -1.
float axis_value(Sint16 raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}
}  // namespace

SdlInput::SdlInput(SceneTree& tree, SDL_Window* window) : _tree(tree), _window(window) {
    // Buttons answer mouse events, so touches must also arrive as (marked) mouse
    // events; the mouse must not pose as a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Tilt is read as a sensor, not as a joystick.
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    // The hints are set before this call so that they already hold when the subsystems look for
    // devices. The result is kept because opening devices and the final quit both depend on it.
    _subsystems = SDL_InitSubSystem(SUBSYSTEMS) == 0;
    if (!_subsystems) {
        std::printf("input: no game controllers or sensors: %s\n", SDL_GetError());
    }
    _controllers.reserve(4);
    _vibration = tree.input().joy_vibration_requested.connect(
        [this](float weak, float strong, double seconds) { _vibrate(weak, strong, seconds); });
    _open_sensors();
    // Sets the scale and view size before the first event; without a window the factor stays 1 and
    // the view size is left alone.
    _update_view_size();
    // Controllers present at start arrive as device-added events.
}

// Devices are closed while their subsystems still run. The quit is skipped if the start failed,
// since there is then no reference to give back.
SdlInput::~SdlInput() {
    for (SDL_GameController* controller : _controllers)
        SDL_GameControllerClose(controller);
    for (const Sensor& sensor : _sensors)
        SDL_SensorClose(sensor.sensor);
    if (_subsystems) SDL_QuitSubSystem(SUBSYSTEMS);
}

bool SdlInput::poll() {
    bool quit = false;
    SDL_Event event;
    // handle_event stands on the left of || so that it runs even after a quit was seen; the other
    // way round, the remaining events would be taken from the queue and lost.
    while (SDL_PollEvent(&event))
        quit = handle_event(event) || quit;
    return quit;
}

std::size_t SdlInput::controller_count() const {
    return _controllers.size();
}

bool SdlInput::handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
            _tree.input().notify_focus_lost(Input::FocusLoss::APPLICATION);
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                _tree.input().notify_focus_lost(Input::FocusLoss::WINDOW);
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                _update_view_size();
            }
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            InputEventKey key(event.key.keysym.scancode, event.type == SDL_KEYDOWN,
                              event.key.repeat != 0, event.key.keysym.sym);
            _tree.dispatch_input(key);
            return false;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Mouse events that SDL makes from a touch carry the id SDL_TOUCH_MOUSEID, which sets
            // the emulated flag. The same finger also arrives as a touch event, so a listener that
            // handles both can tell them apart.
            InputEventMouseButton button(event.button.button, event.type == SDL_MOUSEBUTTONDOWN,
                                         _window_to_view(event.button.x, event.button.y),
                                         event.button.which == SDL_TOUCH_MOUSEID);
            _tree.dispatch_input(button);
            return false;
        }
        case SDL_MOUSEMOTION: {
            // A movement needs the same scale as a position, or a drag would lag behind the
            // pointer on a display with more than one pixel per point.
            const glm::vec2 relative =
                glm::vec2(event.motion.xrel, event.motion.yrel) * _pixels_per_point;
            InputEventMouseMotion motion(_window_to_view(event.motion.x, event.motion.y), relative,
                                         event.motion.which == SDL_TOUCH_MOUSEID);
            _tree.dispatch_input(motion);
            return false;
        }
        case SDL_MOUSEWHEEL: {
            // SDL marks the wheel as flipped when the system reverses the scroll direction, and
            // multiplying by -1 undoes that: a flipped -1.5 becomes 1.5. The precise value keeps
            // fractions of a notch.
            const float notches =
                event.wheel.preciseY * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
            InputEventMouseWheel wheel(_window_to_view(event.wheel.mouseX, event.wheel.mouseY),
                                       notches);
            _tree.dispatch_input(wheel);
            return false;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const bool down = event.type == SDL_FINGERDOWN;
            // Only a touch-down may claim a slot. A lift from a finger that never got one returns
            // -1 and is dropped.
            const int slot = _finger_slot(event.tfinger.fingerId, down);
            if (slot < 0) return false;
            // The slot is freed before the dispatch, but its number stays in this event, so
            // listeners still learn which finger lifted.
            if (!down) _fingers[slot].down = false;
            // SDL gives finger positions as shares of the window, from 0 to 1, so they are
            // multiplied by the view size and not by the points-to-pixels factor: (0.5, 0.25) in a
            // 1600 by 1200 view is (800, 300).
            const glm::vec2 size = _tree.input().view_size();
            InputEventScreenTouch touch(slot, down,
                                        glm::vec2(event.tfinger.x, event.tfinger.y) * size);
            _tree.dispatch_input(touch);
            return false;
        }
        case SDL_FINGERMOTION: {
            const int slot = _finger_slot(event.tfinger.fingerId, false);
            if (slot < 0) return false;
            const glm::vec2 size = _tree.input().view_size();
            InputEventScreenDrag drag(slot, glm::vec2(event.tfinger.x, event.tfinger.y) * size,
                                      glm::vec2(event.tfinger.dx, event.tfinger.dy) * size);
            _tree.dispatch_input(drag);
            return false;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL puts the device index in `which`; for a removed one it is
            // the instance id. The two numbers are not interchangeable, hence the different
            // parameters of the two methods.
            _open_controller(event.cdevice.which);
            return false;
        case SDL_CONTROLLERDEVICEREMOVED:
            _close_controller(event.cdevice.which);
            return false;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            InputEventJoypadButton button(event.cbutton.which, event.cbutton.button,
                                          event.type == SDL_CONTROLLERBUTTONDOWN);
            _tree.dispatch_input(button);
            return false;
        }
        case SDL_CONTROLLERAXISMOTION: {
            InputEventJoypadMotion motion(event.caxis.which, event.caxis.axis,
                                          axis_value(event.caxis.value));
            _tree.dispatch_input(motion);
            return false;
        }
        case SDL_SENSORUPDATE:
            _on_sensor(event);
            return false;
        default:
            return false;
    }
}

// Finds the slot of a finger that is down, or claims the lowest free one if allowed; -1 means
// neither. With fingers in slots 0, 1 and 2, lifting the second gives slot 1 to the next touch. A
// finger that found all slots taken stays ignored until it touches down again, even if another
// lifts meanwhile.
int SdlInput::_finger_slot(SDL_FingerID id, bool allocate) {
    for (std::size_t i = 0; i < _fingers.size(); ++i) {
        if (_fingers[i].down && _fingers[i].id == id) return static_cast<int>(i);
    }
    if (!allocate) return -1;
    for (std::size_t i = 0; i < _fingers.size(); ++i) {
        if (_fingers[i].down) continue;
        _fingers[i] = {id, true};
        return static_cast<int>(i);
    }
    return -1;
}

glm::vec2 SdlInput::_window_to_view(float x, float y) const {
    return glm::vec2(x, y) * _pixels_per_point;
}

void SdlInput::_update_view_size() {
    if (!_window) return;
    int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
    SDL_GetWindowSize(_window, &points_w, &points_h);
    SDL_GetWindowSizeInPixels(_window, &pixels_w, &pixels_h);
    // A window reported without extent would cause a division by zero, so the last good scale and
    // view size are kept.
    if (points_w <= 0 || points_h <= 0) return;
    // A window of 800 by 600 points with 1600 by 1200 pixels gives a factor of 2, so a click at
    // (100, 50) lands at (200, 100).
    _pixels_per_point = {static_cast<float>(pixels_w) / static_cast<float>(points_w),
                         static_cast<float>(pixels_h) / static_cast<float>(points_h)};
    _tree.input().set_view_size({static_cast<float>(pixels_w), static_cast<float>(pixels_h)});
}

void SdlInput::_open_controller(int device_index) {
    if (!_subsystems || !SDL_IsGameController(device_index)) return;
    // A device index can shift as devices come and go, while the instance id stays with the
    // connection. It is therefore compared with the open controllers, so that a repeated added
    // event neither opens nor reports a device twice.
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device_index);
    for (SDL_GameController* open : _controllers) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == instance) return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) return;
    _controllers.push_back(controller);
    _tree.input().notify_joy_connection_changed(instance, true);
}

void SdlInput::_close_controller(std::int32_t instance) {
    const auto found = std::find_if(_controllers.begin(), _controllers.end(), [&](auto* open) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == instance;
    });
    if (found == _controllers.end()) return;
    SDL_GameControllerClose(*found);
    _controllers.erase(found);
    // Whatever the unplugged controller held is let go of there.
    _tree.input().notify_joy_connection_changed(instance, false);
}

void SdlInput::_vibrate(float weak, float strong, double seconds) {
    // Strengths are expected in 0 to 1, which spans the 16-bit range: 0.5 becomes 32767 after
    // truncation.
    const auto motor = [](float strength) { return static_cast<Uint16>(strength * 65535.0f); };
    // The cap of 60 seconds also keeps a very long or infinite duration within 32 bits of
    // milliseconds; 0.25 becomes 250.
    const auto milliseconds = static_cast<Uint32>(std::min(seconds, 60.0) * 1000.0);
    for (SDL_GameController* controller : _controllers) {
        if (!SDL_GameControllerHasRumble(controller)) continue;
        // SDL's low-frequency motor is the strong one.
        SDL_GameControllerRumble(controller, motor(strong), motor(weak), milliseconds);
    }
}

void SdlInput::_open_sensors() {
    if (!_subsystems) return;
    // SDL sends updates only for opened sensors, so the choice made here decides which readings
    // reach _on_sensor.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        const SDL_SensorType type = SDL_SensorGetDeviceType(i);
#ifdef __ANDROID__
        const bool gravity = type == SDL_SENSOR_UNKNOWN &&
                             SDL_SensorGetDeviceNonPortableType(i) == ANDROID_SENSOR_TYPE_GRAVITY;
#else
        const bool gravity = false;
#endif
        if (type != SDL_SENSOR_ACCEL && !gravity) continue;
        if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
            _sensors.push_back({sensor, SDL_SensorGetInstanceID(sensor), gravity});
        }
    }
}

void SdlInput::_on_sensor(const SDL_Event& event) {
    for (const Sensor& sensor : _sensors) {
        // The event names its sensor by instance id, and the flag stored at opening tells whether
        // the reading is gravity or acceleration.
        if (sensor.instance != event.sensor.which) continue;
        const glm::vec3 reading(event.sensor.data[0], event.sensor.data[1], event.sensor.data[2]);
        if (sensor.gravity) {
            _tree.input().set_gravity(reading);
        } else {
            _tree.input().set_accelerometer(reading);
        }
        return;
    }
}
