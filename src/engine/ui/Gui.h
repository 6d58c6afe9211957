#pragma once

#include <array>
#include <glm/vec2.hpp>

class Control;
class InputEvent;
class Node;
class SceneTree;

// The UI's share of input routing, installed as the scene tree's UI hook for as long
// as it lives. A pointer event goes to the topmost visible control under the pointer
// whose filter does not ignore it (a later child lies over an earlier one and over
// its parent), then up through its parent controls until one stops it. A press
// captures its pointer: the motion and the release that follow go where the press
// went, to the control that took it or to the game, wherever they happen. Keys pass
// through to the game.
class Gui {
public:
    explicit Gui(SceneTree& tree);
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // True when a control took the event.
    bool route(InputEvent& event);
    // The control a pointer event at `position` would go to first, or null.
    Control* control_at(const glm::vec2& position) const;

    static constexpr std::size_t MAX_FINGERS = 10;

private:
    Control* _pick(Node& node, const glm::vec2& position) const;
    bool _deliver(Control* target, InputEvent& event);
    // The captured control if it is still in the tree, found without touching the key.
    Control* _find_live(const Node* key) const;

    SceneTree& _tree;
    // Where a pointer's press went, until its release. The control is kept as a plain
    // address: it may be freed before the release arrives.
    struct Capture {
        bool held = false;
        const Node* control = nullptr;  // null while held: the game took the press
    };

    Capture _mouse_capture;
    std::array<Capture, MAX_FINGERS> _finger_capture{};
};
