#pragma once

#include <array>
#include <cstddef>
#include <glm/vec2.hpp>

#include "engine/ui/Rect2.h"

class Control;
class InputEvent;
class Node;
class SceneTree;

// The UI's share of input routing, installed as the scene tree's UI hook for as long
// as it lives, and the layout of its containers, redone every frame (also headless, so
// that what a test presses is where the player would see it). A pointer event goes to
// the topmost visible control under the pointer whose filter does not ignore it (a
// later child lies over an earlier one and over its parent), then up through its parent
// controls until one stops it; a control under a CanvasLayer gets the position in its
// layer's UI pixels. A press captures its pointer: the motion and the release that
// follow go where the press went, to the control that took it or to the game, wherever
// they happen. A press on a focusable control gives it focus; mouse motion (not a
// finger's) marks the control under the pointer as hovered. Keys pass through to the
// game.
class Gui {
public:
    explicit Gui(SceneTree& tree);
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // True when a control took the event.
    bool route(InputEvent& event);
    // The control a pointer event at `position` (view pixels) would go to first, or null.
    Control* control_at(const glm::vec2& position) const;
    // Places the children of every visible container; runs every frame.
    void layout();

    static constexpr std::size_t MAX_FINGERS = 10;

private:
    void _layout(Node& node, const Rect2& parent_rect);
    void _layout_control(Control& control, const Rect2& parent_rect);
    Control* _pick(Node& node, const glm::vec2& position) const;
    bool _deliver(Control* target, InputEvent& event);
    // The control if it is still in the tree, found without touching the key.
    Control* _find_live(const Node* key) const;
    void _set_hovered(Control* control);
    void _set_focused(Control* control);

    SceneTree& _tree;
    std::size_t _layout_hook = 0;
    // Where a pointer's press went, until its release. The control is kept as a plain
    // address: it may be freed before the release arrives.
    struct Capture {
        bool held = false;
        const Node* control = nullptr;  // null while held: the game took the press
    };

    Capture _mouse_capture;
    std::array<Capture, MAX_FINGERS> _finger_capture{};
    const Node* _hovered = nullptr;
    const Node* _focused = nullptr;
};
