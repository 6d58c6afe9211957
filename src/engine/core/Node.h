#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class InputEvent;
class SceneTree;

// A named object in the scene tree. A node owns its children; the tree calls its
// hooks: entering, ready (once, after its children), the fixed tick, the per-frame
// update and unhandled input.
class Node {
public:
    enum class ProcessMode {
        INHERIT,   // as the parent
        PAUSABLE,  // stops while the tree is paused
        ALWAYS,    // keeps running while paused
    };

    explicit Node(std::string name = "Node");
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }

    Node* parent() const { return _parent; }
    Node& add_child(std::unique_ptr<Node> child);
    template <typename T>
    T& add_child(std::unique_ptr<T> child) {
        T& ref = *child;
        add_child(std::unique_ptr<Node>(std::move(child)));
        return ref;
    }
    template <typename T, typename... Args>
    T& create_child(Args&&... args) {
        return add_child(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // Detaches a child, leaving the caller its owner.
    std::unique_ptr<Node> remove_child(Node& child);
    // Frees a child: at the end of the frame inside the tree (this frame may still
    // reach it), at once outside it.
    void free_child(Node& child);

    std::size_t child_count() const { return _children.size(); }
    Node* child(std::size_t index) const { return _children[index].get(); }
    // A direct child by name.
    Node* find_child(std::string_view name) const;
    // A descendant by a path of names such as "UI/HUD/Score".
    Node* get_node(std::string_view path) const;
    template <typename T>
    T* get_node_as(std::string_view path) const {
        return dynamic_cast<T*>(get_node(path));
    }

    void add_tag(std::string tag) { _tags.push_back(std::move(tag)); }
    bool has_tag(std::string_view tag) const;

    void set_process_mode(ProcessMode mode) { _process_mode = mode; }
    ProcessMode process_mode() const { return _process_mode; }
    // True when the node always runs, by its own mode or its nearest explicit ancestor's.
    bool runs_while_paused() const;
    // True when the tree would run this node's hooks now.
    bool can_process() const;

    // Cheap type checks for the tree's walks, instead of dynamic_cast.
    virtual class Node3D* as_node3d() { return nullptr; }
    virtual const class Node3D* as_node3d() const { return nullptr; }

    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }

    // Frees the node (removing it from its parent) at the end of the frame.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_for_deletion; }

    // Nodes alive anywhere, in a tree or not.
    static std::size_t instance_count();

protected:
    virtual void _enter_tree() {}
    virtual void _ready() {}
    virtual void _exit_tree() {}
    virtual void _physics_process(double /*delta*/) {}
    virtual void _process(double /*delta*/) {}
    virtual void _unhandled_input(InputEvent& /*event*/) {}
    // The node was given a parent or taken from one; parent() already tells which.
    virtual void _parent_changed() {}

private:
    friend class SceneTree;

    void _propagate_enter(SceneTree& tree);
    void _propagate_ready();
    void _propagate_exit();

    std::string _name;
    Node* _parent = nullptr;
    SceneTree* _tree = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::string> _tags;
    ProcessMode _process_mode = ProcessMode::INHERIT;
    bool _ready_done = false;
    bool _queued_for_deletion = false;
};
