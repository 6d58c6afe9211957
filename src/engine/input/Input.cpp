/*
 * Keeps one strength per binding, updated by events, and answers action queries from them. Built
 * with a tree, it registers itself and its event callback there. Focus loss and controller removal
 * clear strengths before they emit, so listeners already see the released state.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/SceneTree.h"

Input::Input(SceneTree& tree) : Input() {
    _tree = &tree;
    tree.set_input(this, [this](const InputEvent& event) { parse_input_event(event); });
}

Input::~Input() {
    // The callback captures this object, so it must be withdrawn while the tree still exists.
    if (_tree) _tree->set_input(nullptr, {});
}

void Input::parse_input_event(const InputEvent& event) {
    const auto& bindings = _map.bindings();
    // Bindings added after start-up get their slot here, once.
    if (_strengths.size() != bindings.size()) _strengths.resize(bindings.size(), 0.0f);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        // A binding that yields no value for this event keeps its strength.
        if (const auto strength = InputMap::binding_strength(bindings[i], event)) {
            _strengths[i] = *strength;
        }
    }
}

void Input::release_all() {
    std::fill(_strengths.begin(), _strengths.end(), 0.0f);
}

void Input::release_joypads() {
    const auto& bindings = _map.bindings();
    // The map may have gained bindings since the last event, so both sizes bound the loop.
    for (std::size_t i = 0; i < _strengths.size() && i < bindings.size(); ++i) {
        if (bindings[i].type != InputMap::Binding::Type::KEY) _strengths[i] = 0.0f;
    }
}

float Input::get_action_strength(std::string_view action) const {
    const auto index = _map.action_index(action);
    if (!index) return 0.0f;
    const auto& bindings = _map.bindings();
    float strength = 0.0f;
    for (std::size_t i = 0; i < _strengths.size() && i < bindings.size(); ++i) {
        // The strongest binding wins: a key at 1 hides a stick at 0.4, which counts again once the
        // key drops to 0.
        if (bindings[i].action == *index) strength = std::max(strength, _strengths[i]);
    }
    return strength;
}

void Input::notify_focus_lost(FocusLoss which) {
    release_all();
    focus_lost.emit(which);
}

void Input::notify_joy_connection_changed(int device, bool connected) {
    if (!connected) release_joypads();
    joy_connection_changed.emit(device, connected);
}

void Input::start_joy_vibration(float weak, float strong, double seconds) {
    if (seconds <= 0.0) return;
    joy_vibration_requested.emit(std::clamp(weak, 0.0f, 1.0f), std::clamp(strong, 0.0f, 1.0f),
                                 seconds);
}
