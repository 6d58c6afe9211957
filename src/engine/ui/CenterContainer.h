#pragma once

#include "engine/ui/Container.h"

// Holds each child at its minimum size in its centre.
class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = "CenterContainer") : Container(std::move(name)) {}

protected:
    glm::vec2 _get_minimum_size() const override { return largest_child_minimum(); }
    void _sort_children(glm::vec2 size) override;
};
