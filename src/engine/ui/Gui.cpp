#include "engine/ui/Gui.h"

#include <optional>

#include "engine/core/SceneTree.h"
#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/input/InputEventScreenDrag.h"
#include "engine/input/InputEventScreenTouch.h"
#include "engine/ui/Control.h"

namespace {
struct Pointer {
    glm::vec2 position;
    int finger;  // -1 for the mouse
    enum class Phase { PRESS, MOVE, RELEASE } phase;
};

std::optional<Pointer> pointer_of(const InputEvent& event) {
    using Phase = Pointer::Phase;
    if (const auto* button = event.as<InputEventMouseButton>()) {
        return Pointer{button->position, -1, button->pressed ? Phase::PRESS : Phase::RELEASE};
    }
    if (const auto* motion = event.as<InputEventMouseMotion>()) {
        return Pointer{motion->position, -1, Phase::MOVE};
    }
    if (const auto* touch = event.as<InputEventScreenTouch>()) {
        return Pointer{touch->position, touch->index,
                       touch->pressed ? Phase::PRESS : Phase::RELEASE};
    }
    if (const auto* drag = event.as<InputEventScreenDrag>()) {
        return Pointer{drag->position, drag->index, Phase::MOVE};
    }
    return std::nullopt;
}

}  // namespace

Gui::Gui(SceneTree& tree) : _tree(tree) {
    _tree.set_gui_input_handler([this](InputEvent& event) { return route(event); });
}

Gui::~Gui() {
    _tree.set_gui_input_handler(nullptr);
}

bool Gui::route(InputEvent& event) {
    const std::optional<Pointer> pointer = pointer_of(event);
    if (!pointer) return false;
    const bool finger = pointer->finger >= 0;
    if (finger && static_cast<std::size_t>(pointer->finger) >= MAX_FINGERS) return false;
    Capture& capture = finger ? _finger_capture[pointer->finger] : _mouse_capture;

    // A press always picks afresh and captures the pointer until its release.
    if (pointer->phase == Pointer::Phase::PRESS) {
        Control* target = control_at(pointer->position);
        capture = {true, target};
        return _deliver(target, event);
    }
    const Capture held = capture;
    if (pointer->phase == Pointer::Phase::RELEASE) capture = {};
    // The game took the press, so the drag and the release are the game's too, even
    // over a control: a release swallowed there would leave the game's drag held.
    if (held.held && !held.control) return false;
    Control* captured = held.control ? _find_live(held.control) : nullptr;
    if (held.control && !captured) capture = {};
    return _deliver(captured ? captured : control_at(pointer->position), event);
}

bool Gui::_deliver(Control* target, InputEvent& event) {
    for (Control* control = target; control; control = control->parent_control()) {
        if (control->mouse_filter == Control::MouseFilter::IGNORE) continue;
        control->_gui_input(event);
        if (event.handled) return true;
        if (control->mouse_filter == Control::MouseFilter::STOP) return true;
    }
    return false;
}

Control* Gui::control_at(const glm::vec2& position) const {
    return _pick(_tree.root(), position);
}

Control* Gui::_pick(Node& node, const glm::vec2& position) const {
    auto* control = dynamic_cast<Control*>(&node);
    if (control && !control->visible()) return nullptr;
    if (node.is_queued_for_deletion()) return nullptr;
    // Children lie over their parent, later children over earlier ones.
    for (std::size_t i = node.child_count(); i-- > 0;) {
        if (Control* hit = _pick(*node.child(i), position)) return hit;
    }
    if (!control || control->mouse_filter == Control::MouseFilter::IGNORE) return nullptr;
    // A paused control hears nothing, as the rest of the paused game.
    if (!control->can_process()) return nullptr;
    return control->has_point(position) ? control : nullptr;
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
