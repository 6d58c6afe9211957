#pragma once

#include "engine/ui/Container.h"

// A window onto a child taller than the room it is given: the child keeps its full
// height and is moved up and down behind the container's rectangle, which cuts it off.
// It is scrolled with the mouse wheel and by dragging it (a finger's drag arrives as
// the mouse's); a drag that starts on a button or a slider is theirs. The container is
// as tall as its child up to its layer's view height less a reserve, so a short list
// takes only its own room and a long one scrolls, on a landscape and a portrait view.
// While it scrolls, a bar in a gutter at its right edge shows which part is in view,
// in the theme's slider looks (the track and its filled part).
class ScrollContainer : public Container {
public:
    static constexpr float WHEEL_STEP = 48.0f;  // UI pixels per notch
    static constexpr float BAR_WIDTH = 6.0f;
    static constexpr float BAR_GAP = 10.0f;  // between the child and the bar

    explicit ScrollContainer(std::string name = "ScrollContainer");

    // UI pixels of its layer's view height kept for what lies around the container: it
    // asks for no more than the rest, and beyond that its child scrolls.
    float view_reserve = 0.0f;
    // More of it kept for lines of text around the container: it grows with the theme's
    // text scale, as those lines do.
    float text_reserve = 0.0f;

    // How far the child is moved up, in UI pixels, from 0 to max_scroll().
    float scroll() const { return _scroll; }
    void set_scroll(float scroll);
    float max_scroll() const;

protected:
    glm::vec2 _get_minimum_size() const override;
    void _sort_children(glm::vec2 size) override;
    void _gui_input(InputEvent& event) override;
    void _draw(Canvas& canvas, glm::vec2 size) override;
    bool _clips_contents() const override { return true; }

private:
    float _content_height() const;
    // The most it asks for: its layer's view height less the reserve.
    float _height_cap() const;

    float _scroll = 0.0f;
    float _height = 0.0f;  // as last laid out
    bool _dragging = false;
    float _drag_from = 0.0f;  // the pointer's y when the drag began
    float _scroll_from = 0.0f;
};
