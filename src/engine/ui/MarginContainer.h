#pragma once

#include <optional>

#include "engine/ui/Container.h"

// Holds its children inside its rectangle less a margin on each side.
class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = "MarginContainer") : Container(std::move(name)) {}

    // Unset: the theme's.
    std::optional<Sides> margins;

    Sides get_margins() const;

protected:
    glm::vec2 _get_minimum_size() const override;
    void _sort_children(glm::vec2 size) override;
};
