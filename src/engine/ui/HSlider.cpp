/*
 * Turns presses and drags into a snapped value, and draws that value back as a track, a filled
 * part and a grabber. A pointer position goes through _set_from_pointer to set_value, while
 * ratio() goes the other way for drawing. Both ways use the width from _grabber_size, so the
 * picture and the pointer agree.
 */
#include "engine/ui/HSlider.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/input/InputEventMouseButton.h"
#include "engine/input/InputEventMouseMotion.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"

// Steps count from min_value, not from zero: with min 5 and step 10, 22 gives 5 + round(1.7) x 10
// = 25. The clamp comes last because rounding can pass an end, and low and high are ordered first
// so that a reversed range works too.
double HSlider::_snapped(double value) const {
    const double low = std::min(min_value, max_value), high = std::max(min_value, max_value);
    if (step > 0.0) {
        value = min_value + std::round((value - min_value) / step) * step;
        // min + k x step drifts off the decimal it stands for (0.4 + 3 x 0.1 gives
        // 0.7000000000000001); a billionth is far finer than any step.
        value = std::round(value * 1e9) / 1e9;
    }
    return std::clamp(value, low, high);
}

void HSlider::set_value(double value) {
    const double snapped = _snapped(value);
    // Compared after snapping, so a drag that stays within one step emits nothing.
    if (snapped == _value) return;
    _value = snapped;
    value_changed.emit(_value);
}

void HSlider::set_value_no_signal(double value) {
    _value = _snapped(value);
}

double HSlider::ratio() const {
    const double range = max_value - min_value;
    return range == 0.0 ? 0.0 : std::clamp((_value - min_value) / range, 0.0, 1.0);
}

glm::vec2 HSlider::_grabber_size() const {
    const auto grabber = theme_value([](const Theme& t) { return t.slider.grabber; });
    return grabber ? glm::vec2(grabber->width(), grabber->height()) : glm::vec2(0.0f);
}

// The pointer holds the grabber by its middle, hence the half width: with the slider at x 100, 220
// wide and a grabber of 20, x 160 gives (160 - 100 - 10) / 200 = 0.25 of the range.
void HSlider::_set_from_pointer(float global_x) {
    const Rect2 rect = get_global_rect();
    const float grabber = _grabber_size().x;
    const float travel = rect.size.x - grabber;
    // A slider no wider than its grabber has nowhere to travel; the value stays and nothing is
    // divided by zero.
    if (travel <= 0.0f) return;
    const double share =
        std::clamp((global_x - rect.position.x - grabber * 0.5f) / travel, 0.0f, 1.0f);
    set_value(min_value + share * (max_value - min_value));
}

void HSlider::_gui_input(InputEvent& event) {
    if (const auto* button = event.as<InputEventMouseButton>()) {
        if (button->button_index != InputEventMouseButton::LEFT) return;
        event.handled = true;
        if (button->pressed) {
            _dragging = true;
            // Kept before the press moves the grabber, so a plain click that changes the value
            // also reports a change.
            _drag_start_value = _value;
            _set_from_pointer(button->position.x);
            return;
        }
        if (!_dragging) return;
        _dragging = false;
        drag_ended.emit(_value != _drag_start_value);
        return;
    }
    if (const auto* motion = event.as<InputEventMouseMotion>(); motion && _dragging) {
        event.handled = true;
        _set_from_pointer(motion->position.x);
    }
}

glm::vec2 HSlider::_get_minimum_size() const {
    const auto track = theme_value([](const Theme& t) { return t.slider.slider; });
    const glm::vec2 grabber = _grabber_size();
    const glm::vec2 bar = track ? track->minimum_size() : glm::vec2(0.0f);
    return glm::max(grabber, bar);
}

void HSlider::_draw(Canvas& canvas, glm::vec2 size) {
    const bool highlight = _dragging || is_hovered();
    const auto track = theme_value([](const Theme& t) { return t.slider.slider; });
    const auto filled =
        highlight ? theme_value([](const Theme& t) { return t.slider.grabber_area_highlight; })
                  : theme_value([](const Theme& t) { return t.slider.grabber_area; });
    const auto grabber =
        highlight ? theme_value([](const Theme& t) { return t.slider.grabber_highlight; })
                  : theme_value([](const Theme& t) { return t.slider.grabber; });
    // The normal grabber's size serves for the highlighted image too, so hovering does not shift
    // the layout.
    const glm::vec2 grabber_size = _grabber_size();
    const float thickness = track ? track->minimum_size().y : 0.0f;
    const float top = (size.y - thickness) * 0.5f;
    const float grabber_x = static_cast<float>(ratio()) * (size.x - grabber_size.x);
    if (track) canvas.draw_style_box(*track, {{0.0f, top}, {size.x, thickness}});
    if (filled) {
        canvas.draw_style_box(*filled,
                              {{0.0f, top}, {grabber_x + grabber_size.x * 0.5f, thickness}});
    }
    if (grabber) {
        canvas.draw_texture_rect(grabber,
                                 {{grabber_x, (size.y - grabber_size.y) * 0.5f}, grabber_size});
    }
}
