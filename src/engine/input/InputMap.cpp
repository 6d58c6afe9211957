/*
 * Decides whether an input event belongs to a named action and how strongly it drives it. Names
 * sit in one list and bindings in another, and a binding refers to its action by position in the
 * name list. The event queries look the name up once, then pass that action's bindings through
 * binding_strength and judge the result. Names are only appended, so an index handed out stays
 * valid. An unknown name matches no event.
 */
#include "engine/input/InputMap.h"

#include <SDL_gamecontroller.h>

#include <algorithm>

#include "engine/input/InputEventJoypadButton.h"
#include "engine/input/InputEventJoypadMotion.h"
#include "engine/input/InputEventKey.h"

namespace {
// Multiplying by the sign turns the wanted half of the axis positive, and the clamp drops the
// other half: with sign -1, a reading of -0.6 becomes 0.6 and +0.6 becomes 0.
float axis_strength(float value, int sign) {
    const float along = std::clamp(value * static_cast<float>(sign), 0.0f, 1.0f);
    if (along <= InputMap::AXIS_DEADZONE) return 0.0f;
    // Measuring from the edge of the deadzone makes the strength start near 0 there instead of
    // jumping to 0.2: 0.6 gives 0.4 / 0.8 = 0.5, and full travel gives 1.
    return (along - InputMap::AXIS_DEADZONE) / (1.0f - InputMap::AXIS_DEADZONE);
}
}  // namespace

InputMap InputMap::project_defaults() {
    InputMap map;
    map.action_add_physical_key("steer_left", SDL_SCANCODE_LEFT);
    map.action_add_physical_key("steer_left", SDL_SCANCODE_A);
    map.action_add_joypad_button("steer_left", SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    map.action_add_joypad_axis("steer_left", SDL_CONTROLLER_AXIS_LEFTX, -1);
    map.action_add_physical_key("steer_right", SDL_SCANCODE_RIGHT);
    map.action_add_physical_key("steer_right", SDL_SCANCODE_D);
    map.action_add_joypad_button("steer_right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    map.action_add_joypad_axis("steer_right", SDL_CONTROLLER_AXIS_LEFTX, +1);
    map.action_add_physical_key("restart", SDL_SCANCODE_R);
    map.action_add_joypad_button("restart", SDL_CONTROLLER_BUTTON_BACK);
    map.action_add_physical_key("ui_cancel", SDL_SCANCODE_ESCAPE);
    map.action_add_joypad_button("ui_cancel", SDL_CONTROLLER_BUTTON_START);
    map.action_add_physical_key("throw_shield", SDL_SCANCODE_SPACE);
    map.action_add_joypad_button("throw_shield", SDL_CONTROLLER_BUTTON_A);
    map.action_add_physical_key("toggle_fullscreen", SDL_SCANCODE_F11);
    map.action_add_physical_key("screenshot", SDL_SCANCODE_F12);
    // Watching a replay: normal speed or twice as fast.
    map.action_add_physical_key("replay_speed", SDL_SCANCODE_F);
    map.action_add_joypad_button("replay_speed", SDL_CONTROLLER_BUTTON_Y);
    return map;
}

std::size_t InputMap::add_action(std::string_view action) {
    if (const auto index = action_index(action)) return *index;
    _actions.emplace_back(action);
    return _actions.size() - 1;
}

void InputMap::action_add_physical_key(std::string_view action, SDL_Scancode key) {
    _add_binding(action, Binding::Type::KEY, key, 0);
}

void InputMap::action_add_joypad_button(std::string_view action, int button) {
    _add_binding(action, Binding::Type::JOYPAD_BUTTON, button, 0);
}

void InputMap::action_add_joypad_axis(std::string_view action, int axis, int sign) {
    // A negative sign is stored as -1 and anything else, 0 included, as 1. axis_strength
    // multiplies by it, so another magnitude would scale the reading.
    _add_binding(action, Binding::Type::JOYPAD_AXIS, axis, sign < 0 ? -1 : 1);
}

void InputMap::_add_binding(std::string_view action, Binding::Type type, int code, int sign) {
    _bindings.push_back({add_action(action), type, code, sign});
}

std::optional<std::size_t> InputMap::action_index(std::string_view action) const {
    const auto found = std::find(_actions.begin(), _actions.end(), action);
    if (found == _actions.end()) return std::nullopt;
    return static_cast<std::size_t>(found - _actions.begin());
}

// An empty result means the event is about something else; 0 means it is about this binding and
// reports it at rest. The callers depend on that difference. The controller's id is not compared,
// so a button or stick matches on whichever controller sent it.
std::optional<float> InputMap::binding_strength(const Binding& binding, const InputEvent& event) {
    switch (binding.type) {
        case Binding::Type::KEY:
            if (const auto* key = event.as<InputEventKey>();
                key && key->physical_key == binding.code) {
                return key->pressed ? 1.0f : 0.0f;
            }
            return std::nullopt;
        case Binding::Type::JOYPAD_BUTTON:
            if (const auto* button = event.as<InputEventJoypadButton>();
                button && button->button == binding.code) {
                return button->pressed ? 1.0f : 0.0f;
            }
            return std::nullopt;
        case Binding::Type::JOYPAD_AXIS:
            if (const auto* motion = event.as<InputEventJoypadMotion>();
                motion && motion->axis == binding.code) {
                // Travel into the opposite half yields 0, not an empty result, so a stick moved
                // right also reports the left binding at rest.
                return axis_strength(motion->axis_value, binding.axis_sign);
            }
            return std::nullopt;
    }
    return std::nullopt;
}

bool InputMap::event_is_action(const InputEvent& event, std::string_view action) const {
    const auto index = action_index(action);
    if (!index) return false;
    return std::any_of(_bindings.begin(), _bindings.end(), [&](const Binding& binding) {
        return binding.action == *index && binding_strength(binding, event).has_value();
    });
}

bool InputMap::event_is_action_pressed(const InputEvent& event, std::string_view action,
                                       bool allow_echo) const {
    // The repeat check comes before the lookup because it holds for whichever action is asked
    // about. Controller events are not keys and pass it.
    if (const auto* key = event.as<InputEventKey>(); key && key->echo && !allow_echo) return false;
    const auto index = action_index(action);
    if (!index) return false;
    return std::any_of(_bindings.begin(), _bindings.end(), [&](const Binding& binding) {
        if (binding.action != *index) return false;
        const auto strength = binding_strength(binding, event);
        return strength && *strength > 0.0f;
    });
}

bool InputMap::event_is_action_released(const InputEvent& event, std::string_view action) const {
    const auto index = action_index(action);
    if (!index) return false;
    return std::any_of(_bindings.begin(), _bindings.end(), [&](const Binding& binding) {
        if (binding.action != *index) return false;
        const auto strength = binding_strength(binding, event);
        // Comparing with exactly 0 works because key-up, button-up and the deadzone all return a
        // literal 0. Nothing checks that the action was held before.
        return strength && *strength == 0.0f;
    });
}
