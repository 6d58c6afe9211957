/*
 * Keeps two measures, the time passed and the work reported, and shows the smaller as the bar and
 * the percentage. _process() advances the time and updates the widgets, while _draw() paints the
 * backdrop, floor and stars from shares of the view's size, so both follow a resize. Widgets the
 * layout lacks stay null and are skipped.
 */
#include "game/ui/LoadingScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutFile.h"
#include "engine/ui/LayoutWidgets.h"
#include "game/ui/UITheme.h"

namespace {

constexpr glm::vec4 BACKDROP{0.03f, 0.03f, 0.09f, 1.0f};
constexpr int FLOOR_LINES = 9;
constexpr int RAY_REACH = 6;  // rays from -6 to 6
constexpr float RAY_SPREAD_AT_HORIZON = 26.0f;
constexpr float RAY_SPREAD_AT_BOTTOM = 150.0f;
constexpr float RAY_ALPHA = 0.14f;
constexpr float FLOOR_ALPHA = 0.25f;
constexpr float LINE_WIDTH = 1.5f;

double smoothstep01(double x) {
    const double t = std::clamp(x, 0.0, 1.0);
    // The curve is flat at both ends: 0.25 gives 0.15625, 0.5 gives 0.5.
    return t * t * (3.0 - 2.0 * t);
}

glm::vec4 neon(float alpha) {
    return {UITheme::COLOR_NEON.r, UITheme::COLOR_NEON.g, UITheme::COLOR_NEON.b, alpha};
}

}  // namespace

LoadingScreen::LoadingScreen() : Control("LoadingScreen") {
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
}

std::optional<std::string> LoadingScreen::load(std::string_view layout) {
    if (auto error = LayoutFile::load(layout, *this)) return error;
    // Each of the three may be left out.
    LayoutWidgets widgets(*this, std::string(layout));
    _bar_fill = widgets.optional_unique<Control>("BarFill");
    _percent = widgets.optional_unique<Label>("Percent");
    _status = widgets.optional_unique<Label>("Status");
    return std::nullopt;
}

void LoadingScreen::_ready() {
    // Until this runs, all stars have radius and alpha 0.
    _make_stars();
}

void LoadingScreen::_make_stars() {
    // A fixed seed: the same sky at every start.
    Random random(STAR_SEED);
    for (Star& star : _stars) {
        // The four draws come from one sequence, so reordering them or adding one changes the
        // whole sky despite the fixed seed.
        star.p.x = static_cast<float>(random.randf());
        star.p.y = static_cast<float>(random.randf());
        star.r = static_cast<float>(random.randf_range(0.6, 2.2));
        star.a = static_cast<float>(random.randf_range(0.25, 0.9));
    }
}

void LoadingScreen::set_progress(double frac, std::string_view status_text) {
    // After 0.6, a report of 0.3 changes nothing, and 1.7 counts as 1.
    _work = std::max(_work, std::clamp(frac, 0.0, 1.0));
    if (!status_text.empty() && _status) _status->set_text(status_text);
}

double LoadingScreen::displayed() const {
    // One second in, the time curve stands at 0.5: with work at 0.3 the bar shows 0.3, with all
    // work done it shows 0.5.
    return std::min(smoothstep01(_time_fill), _work);
}

void LoadingScreen::_process(double delta) {
    // The twinkle uses twice this value as its angle, so one cycle takes about 3.1 s.
    _spin += delta;
    // The time runs on whatever the work does. Once it is full, a jump in the work shows on the
    // next frame.
    _time_fill = std::min(1.0, _time_fill + delta / FILL_TIME);
    const double shown = displayed();
    if (_bar_fill) {
        _bar_fill->anchor_right = static_cast<float>(shown);
        _bar_fill->offset_right = 0.0f;
    }
    if (_percent) {
        char text[16];
        // Rounding shows 100% from 0.995 on, slightly before is_done() turns true at 0.999.
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::lround(shown * 100.0)));
        _percent->set_text(text);
    }
    // The canvas is built afresh every frame, so the backdrop redraws by itself.
}

void LoadingScreen::_draw(Canvas& canvas, glm::vec2 size) {
    // The backdrop covers everything, so it has to be drawn first.
    canvas.draw_rect({{0.0f, 0.0f}, size}, BACKDROP);
    const float horizon = HORIZON * size.y;
    _draw_floor(canvas, size, horizon);
    _draw_stars(canvas, size, horizon);
}

void LoadingScreen::_draw_floor(Canvas& canvas, glm::vec2 size, float horizon) const {
    // Lines that crowd toward the horizon and fade toward the bottom edge.
    for (int i = 0; i < FLOOR_LINES; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(FLOOR_LINES - 1);
        // Squaring t crowds the lines: the middle one, at t = 0.5, lies only a quarter of the way
        // down. The last, at t = 1, has alpha 0.
        const float y = horizon + (size.y - horizon) * t * t;
        canvas.draw_line({0.0f, y}, {size.x, y}, neon((1.0f - t) * FLOOR_ALPHA), LINE_WIDTH);
    }
    const float centre = size.x * 0.5f;
    // The outermost rays start 156 from the centre at the horizon and end 900 from it at the
    // bottom edge.
    for (int i = -RAY_REACH; i <= RAY_REACH; ++i) {
        const float k = static_cast<float>(i);
        canvas.draw_line({centre + RAY_SPREAD_AT_HORIZON * k, horizon},
                         {centre + RAY_SPREAD_AT_BOTTOM * k, size.y}, neon(RAY_ALPHA), LINE_WIDTH);
    }
}

void LoadingScreen::_draw_stars(Canvas& canvas, glm::vec2 size, float horizon) const {
    for (const Star& star : _stars) {
        const glm::vec2 point = star.p * size;
        // Stars are scattered over the full height, so those that land on the floor are left out
        // here.
        if (point.y > horizon) continue;
        // Between 20% and 100% of its base alpha, with a phase set by its place across.
        const double twinkle = 0.6 + 0.4 * std::sin(2.0 * _spin + 30.0 * star.p.x);
        // Only the position scales with the view; the radius stays the same at every size.
        canvas.draw_circle(point, star.r, {1.0f, 1.0f, 1.0f, star.a * static_cast<float>(twinkle)});
    }
}
