#pragma once

#include <optional>

#include "engine/ui/Container.h"

// A stack of its children, top to bottom (vertical) or left to right, each at its
// minimum length plus, for those that ask to expand, a share of the spare room by
// their stretch ratios; across the stack each child follows its size flags. Without
// expanding children the group sits at the start, the centre or the end.
class BoxContainer : public Container {
public:
    enum class Alignment { BEGIN, CENTER, END };

    BoxContainer(std::string name, bool vertical)
        : Container(std::move(name)), _vertical(vertical) {}

    bool vertical() const { return _vertical; }
    Alignment alignment = Alignment::BEGIN;
    // The space between two children; unset: the theme's.
    std::optional<float> separation;

    float get_separation() const;

protected:
    glm::vec2 _get_minimum_size() const override;
    void _sort_children(glm::vec2 size) override;

private:
    bool _vertical;
};
