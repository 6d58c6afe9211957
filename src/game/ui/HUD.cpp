/*
 * Finds the widgets of a loaded layout once, keeps pointers to them and from then on only rewrites
 * their text, colours and bar widths. load() has to succeed before a setter is called, because the
 * setters use those pointers unchecked; only _process() copes with a label not yet found. Effect
 * entries are matched to slots by position, so a slot may show another effect from one call to the
 * next and remembers what it last applied.
 */
#include "game/ui/HUD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/SceneTree.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutFile.h"
#include "engine/ui/LayoutWidgets.h"
#include "engine/ui/TextureRect.h"
#include "engine/ui/VBoxContainer.h"
#include "game/ItemIcons.h"
#include "game/ui/UITheme.h"
#include "services/AudioManager.h"
#include "services/Services.h"

namespace {

// "%d" into a label. Short numbers stay within the string's own buffer: no allocation.
void write_number(Label& label, const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    label.set_text(text);
}

}  // namespace

HUD::HUD() : Control("HUD") {
    mouse_filter = MouseFilter::IGNORE;
}

std::optional<std::string> HUD::load(std::string_view layout) {
    if (auto error = LayoutFile::load(layout, *this)) return error;
    theme = UITheme::get_theme();
    LayoutWidgets widgets(*this, std::string(layout));
    _score_label = widgets.by_path<Label>("Top/Score");
    _record_label = widgets.by_path<Label>("Top/Record");
    _coins_label = widgets.by_unique_name<Label>("CoinCount");
    _fps_label = widgets.by_unique_name<Label>("FPS");
    _effects_box = widgets.by_unique_name<VBoxContainer>("Effects");
    _pause_button = widgets.by_unique_name<Button>("PauseButton");
    // The lookups are checked together here, before the first of the pointers is used.
    if (widgets.error()) return widgets.error();
    for (std::size_t i = 0; i < _effects_box->child_count(); ++i) {
        auto* slot = dynamic_cast<Control*>(_effects_box->child(i));
        // A child that is no Control gets no slot, so slot numbers can differ from child numbers.
        if (!slot) continue;
        auto* icon = widgets.child_at<Control>(*slot, "Icon");
        auto* bar = widgets.child_at<Control>(*slot, "BarBg/Bar");
        if (widgets.error()) return widgets.error();
        auto& sign = icon->create_child<TextureRect>("Sign");
        sign.set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
        sign.expand = true;
        sign.mouse_filter = MouseFilter::IGNORE;
        // The empty sign differs from every item type, so the first effect a slot shows sets its
        // texture.
        _effect_slots.push_back(
            {slot, icon, bar, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), &sign, std::nullopt});
    }
    _pause_connection = _pause_button->pressed.connect([this] {
        audio_manager().play_sfx("click");
        pause_pressed.emit();
    });
    // Drawn now, so that no tick of a run draws one.
    for (int type = 0; type < POWER_UP_TYPE_COUNT; ++type)
        ItemIcons::texture(static_cast<PowerUpType>(type));
    // The cleared state goes through the ordinary setters; the empty list hides every slot.
    set_score(0);
    set_coins(0);
    set_effects({});
    return std::nullopt;
}

void HUD::setup_run(int best) {
    write_number(*_record_label, "رکورد: %d", best);
}

void HUD::set_score(int score) {
    write_number(*_score_label, "%d", score);
}

void HUD::set_coins(int coins) {
    write_number(*_coins_label, "%d", coins);
}

void HUD::set_effects(std::span<const EffectEntry> effects) {
    for (std::size_t i = 0; i < _effect_slots.size(); ++i) {
        EffectSlot& slot = _effect_slots[i];
        // With three entries and five slots, slots 3 and 4 are hidden. Entries beyond the last
        // slot are not shown.
        if (i >= effects.size()) {
            slot.root->hide();
            continue;
        }
        const EffectEntry& effect = effects[i];
        slot.root->show();
        // An unchanged colour is not applied again.
        if (slot.color != effect.color) {
            slot.color = effect.color;
            slot.icon->modulate = effect.color;
        }
        if (slot.shown_sign != effect.icon) {
            slot.shown_sign = effect.icon;
            slot.sign->texture = ItemIcons::texture(effect.icon);
        }
        // A share of 0.25 puts the bar's right edge a quarter of the way across its parent; the
        // zero offset below keeps it exactly on that anchor.
        slot.bar->anchor_right = static_cast<float>(std::clamp(effect.frac, 0.0, 1.0));
        slot.bar->offset_right = 0.0f;
    }
}

void HUD::_process(double delta) {
    _fps_accum += delta;
    // Thirty frames of 1/60 s add up to a hair under 0.5 in binary.
    constexpr double SLACK = 1e-9;
    // While the label is missing, the time keeps adding up, so the first frame that has one may
    // write at once.
    if (_fps_accum + SLACK < FPS_INTERVAL || !_fps_label) return;
    // Time beyond the interval is dropped: a single frame of 1.2 s gives one rewrite, not two.
    _fps_accum = 0.0;
    write_number(*_fps_label, "FPS %d", static_cast<int>(std::lround(tree()->frames_per_second())));
}
