#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/input/InputMap.h"

class InputEvent;
class SceneTree;

// What the player holds and how the device lies, as the game reads it between
// events: action strengths, the accelerometer and gravity readings, and the size of
// the visible view in which pointer events report their positions. One made with a
// scene tree is that tree's input() while it lives and follows every event the tree
// dispatches; a platform backend (SdlInput) keeps it current.
class Input {
public:
    enum class FocusLoss { APPLICATION, WINDOW };

    Input() : _map(InputMap::project_defaults()) {}
    explicit Input(SceneTree& tree);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    InputMap& map() { return _map; }
    const InputMap& map() const { return _map; }

    // Updates the held actions from one event. Every event passes here before it is
    // dispatched, whether or not a control or node takes it afterwards.
    void parse_input_event(const InputEvent& event);
    // Lets go of every action, as when the window loses focus.
    void release_all();
    // Lets go of what game controllers hold, as when one is unplugged.
    void release_joypads();

    bool is_action_pressed(std::string_view action) const {
        return get_action_strength(action) > 0.0f;
    }
    // In [0, 1]: 1 for a held key or button, the stick's travel past its dead zone.
    float get_action_strength(std::string_view action) const;
    bool event_is_action_pressed(const InputEvent& event, std::string_view action,
                                 bool allow_echo = false) const {
        return _map.event_is_action_pressed(event, action, allow_echo);
    }

    // m/s² in the device's own axes; zero where the device has no such sensor.
    glm::vec3 get_accelerometer() const { return _accelerometer; }
    glm::vec3 get_gravity() const { return _gravity; }
    void set_accelerometer(const glm::vec3& value) { _accelerometer = value; }
    void set_gravity(const glm::vec3& value) { _gravity = value; }

    // Pixels of the visible view; zero until a backend or the program sets it.
    glm::vec2 view_size() const { return _view_size; }
    void set_view_size(const glm::vec2& size) { _view_size = size; }

    // Releases every action first, so nothing stays held while focus is away.
    void notify_focus_lost(FocusLoss which);
    Signal<FocusLoss> focus_lost;

    // A game controller was plugged in or unplugged (`device` is the backend's id for
    // it). An unplugged one lets go of what controllers held before this is announced.
    void notify_joy_connection_changed(int device, bool connected);
    Signal<int, bool> joy_connection_changed;

    // Rumbles every controller that can: the weak (high-frequency) and strong
    // (low-frequency) motors at strengths in [0, 1], for `seconds`. Nothing happens
    // without a controller that rumbles.
    void start_joy_vibration(float weak, float strong, double seconds);
    // What the backend listens to for start_joy_vibration.
    Signal<float, float, double> joy_vibration_requested;

private:
    SceneTree* _tree = nullptr;
    InputMap _map;
    // One strength per binding of the map, in the map's order.
    std::vector<float> _strengths;
    glm::vec3 _accelerometer{0.0f};
    glm::vec3 _gravity{0.0f};
    glm::vec2 _view_size{0.0f};
};
