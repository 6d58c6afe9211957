#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/Control.h"

// The widgets a screen expects in its layout, found by path or by unique name. The
// first one that is missing or of another kind is remembered as one line naming the
// file and the widget, so a screen can look up all it needs and then check once.
class LayoutWidgets {
public:
    LayoutWidgets(const Control& root, std::string file) : _root(root), _file(std::move(file)) {}

    template <typename T>
    T* by_path(std::string_view path) {
        return _expect<T>(_root.get_node(path), path, "at path");
    }
    template <typename T>
    T* by_unique_name(std::string_view name) {
        return _expect<T>(_root.find_unique(name), name, "by unique name");
    }
    // A widget the screen does without when the layout leaves it out.
    template <typename T>
    T* optional_unique(std::string_view name) {
        return dynamic_cast<T*>(_root.find_unique(name));
    }
    // A widget found under another one, by path.
    template <typename T>
    T* child_at(const Node& parent, std::string_view path) {
        return _expect<T>(parent.get_node(path), parent.name() + "/" + std::string(path),
                          "at path");
    }

    const std::optional<std::string>& error() const { return _error; }

private:
    template <typename T>
    T* _expect(Node* node, std::string_view what, const char* how) {
        auto* widget = dynamic_cast<T*>(node);
        if (!widget && !_error) {
            _error = _file + ": widget \"" + std::string(what) + "\" (" + how + ") " +
                     (node ? "is of the wrong kind" : "is missing");
        }
        return widget;
    }

    const Control& _root;
    std::string _file;
    std::optional<std::string> _error;
};
