#pragma once

#include <memory>

#include "engine/ui/Control.h"

class Texture;

// An image over its rectangle. Unless `expand`, it is never smaller than the image.
class TextureRect : public Control {
public:
    enum class Stretch { SCALE, KEEP_ASPECT_CENTERED };

    explicit TextureRect(std::string name = "TextureRect") : Control(std::move(name)) {
        mouse_filter = MouseFilter::PASS;
    }

    std::shared_ptr<Texture> texture;
    bool expand = false;
    Stretch stretch = Stretch::SCALE;

protected:
    glm::vec2 _get_minimum_size() const override;
    void _draw(Canvas& canvas, glm::vec2 size) override;
};
