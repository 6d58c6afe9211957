#pragma once

#include <SDL_stdinc.h>
#include <SDL_touch.h>

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/Signal.h"

class SceneTree;
struct SDL_Window;
struct _SDL_GameController;
struct _SDL_Sensor;
union SDL_Event;

// The SDL backend of the input layer. It turns SDL's events into InputEvents and
// hands each to SceneTree::dispatch_input (which updates tree.input() and routes it to
// the UI, then to the game), opens game controllers as they come and go (reported
// through tree.input().joy_connection_changed) and rumbles them on
// tree.input().start_joy_vibration, opens the accelerometer (and, on Android, the
// gravity sensor), and reports focus loss through tree.input().focus_lost.
//
// Controllers are SDL game controllers: any device SDL has a mapping for, including
// the mappings in SDL_GAMECONTROLLERCONFIG (or the file SDL_GAMECONTROLLERCONFIG_FILE
// names), which SDL reads when the subsystem starts.
//
// Contract for the main loop:
// - Construct it once after SDL_Init, with the game window when there is one (a
//   headless run may construct it without a window, or not at all). It initialises
//   SDL's game-controller and sensor subsystems itself and shuts them down when
//   destroyed; a failure there leaves keyboard and mouse working.
// - Call poll() once per loop iteration, before the fixed ticks. It drains SDL's
//   queue; every event is dispatched before poll() returns.
// - poll() returns true when the user asked to quit (the window closed, SIGINT or
//   the system ending the app); the loop then calls tree.quit() or stops.
// - Pointer positions are in pixels of the window's drawable area, which is also
//   tree.input().view_size(); resizes keep it current.
class SdlInput {
public:
    explicit SdlInput(SceneTree& tree, SDL_Window* window = nullptr);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Returns true when a quit was requested.
    bool poll();
    // One event through the same path as poll(); returns true for a quit request.
    bool handle_event(const SDL_Event& event);

    std::size_t controller_count() const;

    // Most fingers tracked at once; further fingers are ignored until one lifts.
    static constexpr std::size_t MAX_FINGERS = 10;

private:
    struct Finger {
        SDL_FingerID id = 0;
        bool down = false;
    };
    struct Sensor {
        _SDL_Sensor* sensor = nullptr;
        std::int32_t instance = -1;
        bool gravity = false;  // else the accelerometer
    };

    void _update_view_size();
    void _open_controller(int device_index);
    void _close_controller(std::int32_t instance);
    void _vibrate(float weak, float strong, double seconds);
    void _open_sensors();
    void _on_sensor(const SDL_Event& event);
    int _finger_slot(SDL_FingerID id, bool allocate);
    glm::vec2 _window_to_view(float x, float y) const;

    SceneTree& _tree;
    SDL_Window* _window;
    bool _subsystems = false;
    glm::vec2 _pixels_per_point{1.0f};
    std::vector<_SDL_GameController*> _controllers;
    Signal<float, float, double>::Connection _vibration;
    std::vector<Sensor> _sensors;
    std::array<Finger, MAX_FINGERS> _fingers{};
};
