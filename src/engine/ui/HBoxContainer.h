#pragma once

#include "engine/ui/BoxContainer.h"

// A row of its children from left to right.
class HBoxContainer : public BoxContainer {
public:
    explicit HBoxContainer(std::string name = "HBoxContainer")
        : BoxContainer(std::move(name), false) {}
};
