/*
 * Owns child nodes and carries enter, ready and exit calls through the tree. Inside a live tree,
 * add_child links the child, then runs enter from parent to children and ready from children to
 * parent; remove_child runs exit, children first, before it unlinks. The _tree pointer is set only
 * between enter and exit.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/core/SceneTree.h"

namespace {
std::size_t live_nodes = 0;
}

Node::Node(std::string name) : _name(std::move(name)) {
    ++live_nodes;
}

Node::~Node() {
    // Children go first, deepest first, while their parent still exists.
    while (!_children.empty())
        _children.pop_back();
    --live_nodes;
}

std::size_t Node::instance_count() {
    return live_nodes;
}

Node& Node::add_child(std::unique_ptr<Node> child) {
    assert(child && child->_parent == nullptr);
    Node& ref = *child;
    ref._parent = this;
    _children.push_back(std::move(child));
    ref._parent_changed();
    if (_tree) {
        ref._propagate_enter(*_tree);
        ref._propagate_ready();
    }
    return ref;
}

std::unique_ptr<Node> Node::remove_child(Node& child) {
    const auto it = std::find_if(_children.begin(), _children.end(),
                                 [&](const std::unique_ptr<Node>& c) { return c.get() == &child; });
    if (it == _children.end()) return nullptr;
    // Exit runs while the child is still linked, so _exit_tree can reach its parent and the tree.
    if (child._tree) child._propagate_exit();
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    owned->_parent = nullptr;
    owned->_parent_changed();
    return owned;
}

void Node::free_child(Node& child) {
    if (child._parent != this) return;
    // Inside a tree the deletion is queued; outside one, the pointer that remove_child returns is
    // dropped and the child dies at once.
    if (_tree) {
        child.queue_free();
        return;
    }
    remove_child(child);
}

Node* Node::find_child(std::string_view name) const {
    for (const auto& child : _children) {
        if (child->_name == name) return child.get();
    }
    return nullptr;
}

// "../A" goes to the parent, then to its child A. An empty path gives this node, and a step that
// finds nothing gives null.
Node* Node::get_node(std::string_view path) const {
    const Node* node = this;
    while (!path.empty() && node) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        node = part == ".." ? node->_parent : node->find_child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(node);
}

bool Node::has_tag(std::string_view tag) const {
    return std::find(_tags.begin(), _tags.end(), tag) != _tags.end();
}

// The nearest node upwards with an explicit mode decides, starting with this one; if none has one,
// the node stops with the pause.
bool Node::runs_while_paused() const {
    for (const Node* node = this; node; node = node->_parent) {
        if (node->_process_mode == ProcessMode::ALWAYS) return true;
        if (node->_process_mode == ProcessMode::PAUSABLE) return false;
    }
    return false;
}

bool Node::can_process() const {
    if (!_tree || _queued_for_deletion) return false;
    return !_tree->paused() || runs_while_paused();
}

void Node::queue_free() {
    if (_queued_for_deletion) return;
    _queued_for_deletion = true;
    if (_tree) {
        _tree->_queue_free(*this);
    }
}

void Node::_propagate_enter(SceneTree& tree) {
    _tree = &tree;
    ++tree._node_count;
    _enter_tree();
    // A child that _enter_tree added has entered with its add_child already.
    for (std::size_t i = 0; i < _children.size(); ++i) {
        // Children are visited by index because _enter_tree may add some, which can move the
        // vector's storage.
        if (_children[i]->_tree != &tree) _children[i]->_propagate_enter(tree);
    }
}

void Node::_propagate_ready() {
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->_propagate_ready();
    // _ready runs once in a node's life: one that is removed and added again enters again but is
    // not readied again.
    if (_ready_done) return;
    _ready_done = true;
    _ready();
}

void Node::_propagate_exit() {
    for (std::size_t i = _children.size(); i-- > 0;)
        _children[i]->_propagate_exit();
    _exit_tree();
    // The queue must not keep a pointer to a node that has left the tree, since its new owner may
    // destroy it at any time.
    if (_queued_for_deletion) std::erase(_tree->_free_queue, this);
    --_tree->_node_count;
    _tree = nullptr;
}
