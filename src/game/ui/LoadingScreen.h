#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/Control.h"

class Label;

// Covers the view while the game starts up: a progress bar with a percentage and a
// status line over a drawn starry sky and a neon floor grid. The bar never runs ahead
// of the work reported, never moves back, and takes at least FILL_TIME to fill, so an
// instant start still shows a smooth fill. Its layout, scenes/ui/LoadingScreen.json,
// may hold the bar's fill, the percentage and the status line; each is optional, and
// the screen takes its look from the layout alone.
class LoadingScreen : public Control {
public:
    static constexpr std::string_view LAYOUT = "scenes/ui/LoadingScreen.json";
    static constexpr double FILL_TIME = 2.0;
    static constexpr int STAR_COUNT = 140;
    static constexpr std::uint64_t STAR_SEED = 909;
    static constexpr float HORIZON = 0.82f;

    struct Star {
        glm::vec2 p{0.0f};  // shares of the view's width and height
        float r = 0.0f;     // radius in UI pixels
        float a = 0.0f;     // base alpha
    };

    LoadingScreen();

    // Builds the screen from its layout. The error names the file and the entry when
    // the layout is missing or broken; the screen then shows its drawn backdrop alone.
    std::optional<std::string> load(std::string_view layout = LAYOUT);

    // Work done so far, as a share that only grows; a status text, when given,
    // replaces the shown one.
    void set_progress(double frac, std::string_view status_text = {});
    // The bar has reached its end.
    bool is_done() const { return displayed() >= 0.999; }
    // min(smoothstep of the time fill, the work).
    double displayed() const;

    const std::array<Star, STAR_COUNT>& stars() const { return _stars; }
    double work() const { return _work; }

protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw(Canvas& canvas, glm::vec2 size) override;

private:
    void _make_stars();
    void _draw_floor(Canvas& canvas, glm::vec2 size, float horizon) const;
    void _draw_stars(Canvas& canvas, glm::vec2 size, float horizon) const;

    Control* _bar_fill = nullptr;
    Label* _percent = nullptr;
    Label* _status = nullptr;

    std::array<Star, STAR_COUNT> _stars{};
    double _spin = 0.0;
    double _work = 0.0;
    double _time_fill = 0.0;
};
