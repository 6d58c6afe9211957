#pragma once

#include "engine/ui/BoxContainer.h"

// A stack of its children from top to bottom.
class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = "VBoxContainer")
        : BoxContainer(std::move(name), true) {}
};
