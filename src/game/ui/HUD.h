#pragma once

#include <array>
#include <cstddef>
#include <glm/vec4.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Signal.h"
#include "engine/ui/Control.h"
#include "services/PowerUpType.h"

class Button;
class TextureRect;
class Label;
class VBoxContainer;

// What the player sees during a run: the score, the best record, the run's coins, the
// frame rate, one bar per running power-up effect and a pause button. Its layout,
// scenes/ui/HUD.json, holds the widgets; the HUD only changes what they show.
class HUD : public Control {
public:
    static constexpr std::string_view LAYOUT = "scenes/ui/HUD.json";
    // Seconds between two rewrites of the frame-rate text.
    static constexpr double FPS_INTERVAL = 0.5;

    // One running effect: its colour, the share of its time still to run, and the
    // sign of the item that gave it, the same one the item carries.
    struct EffectEntry {
        glm::vec4 color;
        double frac;
        PowerUpType icon = PowerUpType::SHIELD;
    };
    // The effects list as the run loop builds it, in a fixed array: no allocation.
    struct Effects {
        static constexpr std::size_t CAPACITY = 8;
        std::array<EffectEntry, CAPACITY> entries{};
        std::size_t count = 0;

        void add(const glm::vec4& color, double frac, PowerUpType icon) {
            if (count < CAPACITY) entries[count++] = {color, frac, icon};
        }
        std::span<const EffectEntry> view() const { return {entries.data(), count}; }
    };

    HUD();

    // Builds the HUD from its layout, applies the theme, finds its widgets and shows a
    // cleared run. The error names the file and the widget when the layout is missing,
    // broken or lacks one of them.
    std::optional<std::string> load(std::string_view layout = LAYOUT);

    void setup_run(int best);
    void set_score(int score);
    void set_coins(int coins);
    // Fills the slots in order with the entries; the slots left over are hidden.
    void set_effects(std::span<const EffectEntry> effects);

    Signal<> pause_pressed;

    struct EffectSlot {
        Control* root;
        Control* icon;
        Control* bar;
        glm::vec4 color;    // last applied to the icon
        TextureRect* sign;  // in the icon, tinted with it
        std::optional<PowerUpType> shown_sign;
    };
    const std::vector<EffectSlot>& effect_slots() const { return _effect_slots; }
    Label* score_label() const { return _score_label; }
    Label* record_label() const { return _record_label; }
    Label* coins_label() const { return _coins_label; }
    Label* fps_label() const { return _fps_label; }
    Button* pause_button() const { return _pause_button; }

protected:
    // Every rendered frame, also while hidden or paused: the frame-rate text.
    void _process(double delta) override;

private:
    Label* _score_label = nullptr;
    Label* _record_label = nullptr;
    Label* _coins_label = nullptr;
    Label* _fps_label = nullptr;
    VBoxContainer* _effects_box = nullptr;
    Button* _pause_button = nullptr;
    std::vector<EffectSlot> _effect_slots;
    double _fps_accum = 0.0;
    Signal<>::Connection _pause_connection;
};
