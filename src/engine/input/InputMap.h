#pragma once

#include <SDL_scancode.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class InputEvent;

// Named actions and the keys, controller buttons and stick directions bound to them.
// It holds no state: `Input` keeps what is held now.
class InputMap {
public:
    // Stick travel below this share counts as rest; above it the strength rises
    // linearly from 0 to 1.
    static constexpr float AXIS_DEADZONE = 0.2f;

    struct Binding {
        enum class Type { KEY, JOYPAD_BUTTON, JOYPAD_AXIS };
        std::size_t action;
        Type type;
        int code;           // SDL_Scancode, SDL_GameControllerButton or SDL_GameControllerAxis
        int axis_sign = 0;  // +1 or -1: which half of the axis
    };

    // The project's actions: steering, restart, cancel and the shield throw, on the
    // keyboard and on a game controller; full screen and the screenshot on the
    // keyboard. Keys are bound by their place on the keyboard, so that A and D steer
    // whatever the layout makes of them.
    static InputMap project_defaults();

    // Returns the action's index; adding an existing name returns its index.
    std::size_t add_action(std::string_view action);
    void action_add_physical_key(std::string_view action, SDL_Scancode key);
    void action_add_joypad_button(std::string_view action, int button);
    void action_add_joypad_axis(std::string_view action, int axis, int sign);

    std::optional<std::size_t> action_index(std::string_view action) const;
    std::size_t action_count() const { return _actions.size(); }
    const std::string& action_name(std::size_t index) const { return _actions[index]; }
    const std::vector<Binding>& bindings() const { return _bindings; }

    // The strength in [0, 1] that the event gives the binding, or nothing when the
    // event does not concern it.
    static std::optional<float> binding_strength(const Binding& binding, const InputEvent& event);

    bool event_is_action(const InputEvent& event, std::string_view action) const;
    // A press (strength above 0) of a binding of the action; a key repeat counts only
    // when `allow_echo` is set.
    bool event_is_action_pressed(const InputEvent& event, std::string_view action,
                                 bool allow_echo = false) const;
    bool event_is_action_released(const InputEvent& event, std::string_view action) const;

private:
    void _add_binding(std::string_view action, Binding::Type type, int code, int sign);

    std::vector<std::string> _actions;
    std::vector<Binding> _bindings;
};
