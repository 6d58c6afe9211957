#pragma once

#include "engine/core/Signal.h"
#include "engine/ui/Control.h"

// A horizontal slider from min_value to max_value in steps of `step`. A press on it
// moves the grabber to the pointer and starts a drag that follows the pointer until
// the release, which reports `drag_ended` with whether the drag changed the value.
// The track is the theme's slider box, centred across the slider (its margins give
// its thickness); the part from the start to the grabber is filled; the grabber image
// travels so that it never leaves the slider.
class HSlider : public Control {
public:
    explicit HSlider(std::string name = "HSlider") : Control(std::move(name)) {}

    double min_value = 0.0;
    double max_value = 100.0;
    double step = 1.0;  // 0: any value

    double value() const { return _value; }
    // Clamped and snapped to the step; `value_changed` fires when it differs.
    void set_value(double value);
    void set_value_no_signal(double value);
    // Where the value lies between min_value and max_value, from 0 to 1.
    double ratio() const;
    bool is_dragging() const { return _dragging; }

    Signal<double> value_changed;
    Signal<bool> drag_ended;

protected:
    void _gui_input(InputEvent& event) override;
    glm::vec2 _get_minimum_size() const override;
    void _draw(Canvas& canvas, glm::vec2 size) override;

private:
    double _snapped(double value) const;
    void _set_from_pointer(float global_x);
    glm::vec2 _grabber_size() const;

    double _value = 0.0;
    double _drag_start_value = 0.0;
    bool _dragging = false;
};
