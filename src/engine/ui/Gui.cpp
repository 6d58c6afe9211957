#include "engine/ui/Gui.h"

#include <optional>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/input/InputEventMouseWheel.h"
#include "engine/input/InputEventScreenDrag.h"
#include "engine/input/InputEventScreenTouch.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/Control.h"

namespace {

struct Pointer {
    glm::vec2* position;  // in the event, so delivery can restate it in UI pixels
    int finger;           // -1 for the mouse
    enum class Phase { PRESS, MOVE, RELEASE, WHEEL } phase;
};

std::optional<Pointer> pointer_of(InputEvent& event) {
    using Phase = Pointer::Phase;
    if (auto* button = event.as<InputEventMouseButton>()) {
        return Pointer{&button->position, -1, button->pressed ? Phase::PRESS : Phase::RELEASE};
    }
    if (auto* motion = event.as<InputEventMouseMotion>()) {
        return Pointer{&motion->position, -1, Phase::MOVE};
    }
    if (auto* wheel = event.as<InputEventMouseWheel>()) {
        return Pointer{&wheel->position, -1, Phase::WHEEL};
    }
    if (auto* touch = event.as<InputEventScreenTouch>()) {
        return Pointer{&touch->position, touch->index,
                       touch->pressed ? Phase::PRESS : Phase::RELEASE};
    }
    if (auto* drag = event.as<InputEventScreenDrag>()) {
        return Pointer{&drag->position, drag->index, Phase::MOVE};
    }
    return std::nullopt;
}

// View pixels per UI pixel for the control: its layer's scale, or 1 outside a layer.
float scale_of(const Control& control) {
    const Control* root = &control;
    while (const Control* above = root->parent_control())
        root = above;
    const auto* layer = dynamic_cast<const CanvasLayer*>(root->parent());
    return layer ? layer->scale() : 1.0f;
}

}  // namespace

Gui::Gui(SceneTree& tree) : _tree(tree) {
    _tree.set_gui_input_handler([this](InputEvent& event) { return route(event); });
    _layout_hook = _tree.add_frame_hook([this](double) { layout(); }, true);
}

Gui::~Gui() {
    _tree.remove_frame_hook(_layout_hook);
    _tree.set_gui_input_handler(nullptr);
}

void Gui::layout() {
    _layout(_tree.root(), {{}, _tree.input().view_size()});
    // A hovered control that has gone from view is hovered no more.
    if (Control* hovered = _hovered ? _find_live(_hovered) : nullptr;
        hovered && !hovered->is_visible_in_tree()) {
        _set_hovered(nullptr);
    }
}

void Gui::_layout(Node& node, const Rect2& parent_rect) {
    if (node.as_node3d()) return;
    if (auto* control = dynamic_cast<Control*>(&node)) {
        _layout_control(*control, parent_rect);
        return;
    }
    Rect2 rect = {{}, _tree.input().view_size()};
    if (const auto* layer = dynamic_cast<const CanvasLayer*>(&node)) {
        if (!layer->visible()) return;
        rect = {{}, layer->size()};
    }
    for (std::size_t i = 0; i < node.child_count(); ++i)
        _layout(*node.child(i), rect);
}

void Gui::_layout_control(Control& control, const Rect2& parent_rect) {
    if (!control.visible()) return;
    const Rect2 rect = control._rect_in(parent_rect);
    control._sort_children(rect.size);
    // Its child controls come in the same order as its children: those need no cast.
    const std::vector<Control*>& controls = control.child_controls();
    std::size_t next = 0;
    for (std::size_t i = 0; i < control.child_count(); ++i) {
        Node& child = *control.child(i);
        if (next < controls.size() && controls[next] == &child) {
            _layout_control(*controls[next++], rect);
        } else {
            _layout(child, rect);
        }
    }
}

bool Gui::route(InputEvent& event) {
    const std::optional<Pointer> pointer = pointer_of(event);
    if (!pointer) return false;
    const glm::vec2 position = *pointer->position;
    const bool finger = pointer->finger >= 0;
    if (finger && static_cast<std::size_t>(pointer->finger) >= MAX_FINGERS) return false;
    Capture& capture = finger ? _finger_capture[pointer->finger] : _mouse_capture;
    // A turn of the wheel goes where the pointer is, whatever a press holds.
    if (pointer->phase == Pointer::Phase::WHEEL) return _deliver(control_at(position), event);

    // A press always picks afresh and captures the pointer until its release.
    if (pointer->phase == Pointer::Phase::PRESS) {
        Control* target = control_at(position);
        capture = {true, target};
        if (!finger)
            _set_focused(target && target->focus_mode != Control::FocusMode::NONE ? target
                                                                                  : nullptr);
        return _deliver(target, event);
    }
    const auto* motion = event.as<InputEventMouseMotion>();
    if (motion && !motion->emulated_from_touch) _set_hovered(control_at(position));
    const Capture held = capture;
    if (pointer->phase == Pointer::Phase::RELEASE) capture = {};
    // The game took the press, so the drag and the release are the game's too, even
    // over a control: a release swallowed there would leave the game's drag held.
    if (held.held && !held.control) return false;
    Control* captured = held.control ? _find_live(held.control) : nullptr;
    if (held.control && !captured) capture = {};
    return _deliver(captured ? captured : control_at(position), event);
}

bool Gui::_deliver(Control* target, InputEvent& event) {
    if (!target) return false;
    glm::vec2* position = pointer_of(event)->position;
    const glm::vec2 view_position = *position;
    *position = view_position / scale_of(*target);
    bool taken = false;
    for (Control* control = target; control; control = control->parent_control()) {
        if (control->mouse_filter == Control::MouseFilter::IGNORE) continue;
        control->_gui_input(event);
        if (event.handled || control->mouse_filter == Control::MouseFilter::STOP) {
            taken = true;
            break;
        }
    }
    // The game, if it gets the event, reads it in view pixels.
    *position = view_position;
    return taken;
}

Control* Gui::control_at(const glm::vec2& position) const {
    return _pick(_tree.root(), position);
}

Control* Gui::_pick(Node& node, const glm::vec2& position) const {
    if (node.as_node3d() || node.is_queued_for_deletion()) return nullptr;
    glm::vec2 local = position;
    if (const auto* layer = dynamic_cast<const CanvasLayer*>(&node)) {
        if (!layer->visible()) return nullptr;
        local = position / layer->scale();
    }
    auto* control = dynamic_cast<Control*>(&node);
    if (control && !control->visible()) return nullptr;
    // What a control cuts off cannot be pressed either.
    if (control && control->_clips_contents() && !control->has_point(local)) return nullptr;
    // Children lie over their parent, later children over earlier ones.
    for (std::size_t i = node.child_count(); i-- > 0;) {
        if (Control* hit = _pick(*node.child(i), local)) return hit;
    }
    if (!control || control->mouse_filter == Control::MouseFilter::IGNORE) return nullptr;
    // A paused control hears nothing, as the rest of the paused game.
    if (!control->can_process()) return nullptr;
    return control->has_point(local) ? control : nullptr;
}

void Gui::_set_hovered(Control* control) {
    if (control == _hovered) return;
    if (Control* old = _hovered ? _find_live(_hovered) : nullptr) old->_hovered = false;
    _hovered = control;
    if (control) control->_hovered = true;
}

void Gui::_set_focused(Control* control) {
    if (control == _focused) return;
    if (Control* old = _focused ? _find_live(_focused) : nullptr) old->_focused = false;
    _focused = control;
    if (control) control->_focused = true;
}

Control* Gui::_find_live(const Node* key) const {
    struct Search {
        static Node* in(Node& node, const Node* wanted) {
            if (&node == wanted) return node.is_queued_for_deletion() ? nullptr : &node;
            for (std::size_t i = 0; i < node.child_count(); ++i) {
                if (Node* found = in(*node.child(i), wanted)) return found;
            }
            return nullptr;
        }
    };
    return dynamic_cast<Control*>(Search::in(_tree.root(), key));
}
