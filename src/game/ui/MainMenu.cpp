/*
 * Turns the menu's layout into working buttons and builds the shop and settings rows in code
 * inside one shared overlay. load() has to run before _ready(), which connects the widget pointers
 * that load() fills. Opening a panel goes through _open_panel, which drops the last panel's rows
 * and subscriptions before new ones are added. A press in a row changes the game's shared state
 * and then builds the whole panel again from it, so widgets hold no state of their own to keep in
 * step. Sliders instead update their label in place, so a drag is not cut short by a rebuild.
 */
#include "game/ui/MainMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/ui/Button.h"
#include "engine/ui/HBoxContainer.h"
#include "engine/ui/HSlider.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutFile.h"
#include "engine/ui/LayoutWidgets.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollContainer.h"
#include "engine/ui/StyleBox.h"
#include "engine/ui/VBoxContainer.h"
#include "game/ui/LeaderboardPanel.h"
#include "game/ui/UITheme.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SkinManager.h"

namespace {

constexpr const char* RECORD_FORMAT = "بهترین رکورد: %d";
constexpr const char* SHOP_TITLE = "فروشگاه";
constexpr const char* SHOP_BODY_FORMAT = "سکه\u200Cهای تو: %d";
constexpr const char* SELECTED = "انتخاب\u200Cشده";
constexpr const char* SELECT = "انتخاب";
constexpr const char* BUY_FORMAT = "خرید — %d";
constexpr const char* SETTINGS_TITLE = "تنظیمات";
constexpr const char* SETTINGS_BODY = "صدا و روش کنترل توپ";
constexpr const char* MUSIC = "موسیقی: ";
constexpr const char* SOUND_EFFECTS = "جلوه\u200Cهای صوتی: ";
constexpr const char* CONTROL = "کنترل: ";
constexpr const char* OFF = "خاموش";
constexpr const char* ON = "روشن";
constexpr const char* DRAG_MODE = "کشیدن (درگ)";
constexpr const char* TILT_MODE = "ژیروسکوپ";
// These two end without a colon because sensitivity_text adds it; the labels above that carry ": "
// get their state appended directly.
constexpr const char* DRAG_SENSITIVITY = "حساسیت درگ";
constexpr const char* TILT_SENSITIVITY = "حساسیت ژیروسکوپ";

constexpr const char* VOLUME_FORMAT = "%d%%";
constexpr const char* REDUCED_MOTION = "کاهش حرکت: ";
constexpr const char* TEXT_SIZE = "اندازهٔ متن: ";
// Indexed by the text-size step. Too many names fail to compile, but too few leave null pointers
// at the end, which must not reach the string built in _show_settings.
constexpr std::array<const char*, Global::TEXT_SIZE_STEPS> TEXT_SIZES{"معمولی", "بزرگ",
                                                                      "خیلی بزرگ"};

constexpr float ROW_SPACING = 14.0f;
constexpr float SENSITIVITY_SPACING = 6.0f;
constexpr glm::vec2 MENU_BUTTON_SIZE{400.0f, 60.0f};
constexpr glm::vec2 SWATCH_SIZE{46.0f, 46.0f};
constexpr glm::vec2 SHOP_BUTTON_SIZE{160.0f, 48.0f};
constexpr glm::vec2 SLIDER_SIZE{400.0f, 44.0f};
constexpr glm::vec2 VOLUME_SLIDER_SIZE{120.0f, 36.0f};
constexpr int SHOP_BUTTON_FONT_SIZE = 22;
constexpr int SENSITIVITY_FONT_SIZE = 24;
constexpr int VOLUME_FONT_SIZE = 22;

// Holds up to 127 bytes; snprintf cuts longer text and still ends it with a null.
std::string formatted(const char* format, int value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A string_view need not end in a null, so "%.*s" is given its length, which printf wants as an
// int. A value of 0.9 gives the title followed by ": 0.9".
std::string sensitivity_text(std::string_view title, double value) {
    char text[128];
    std::snprintf(text, sizeof text, "%.*s: %.1f", static_cast<int>(title.size()), title.data(),
                  value);
    return text;
}

// A press that plays "click" first, then does `work`.
std::function<void()> clicking(std::function<void()> work) {
    return [work = std::move(work)] {
        audio_manager().play_sfx("click");
        work();
    };
}

std::shared_ptr<StyleBox> swatch_box(const glm::vec4& color) {
    auto box = std::make_shared<StyleBox>();
    box->bg_color = color;
    box->corner_radius = 12.0f;
    box->border_width = Sides::all(2.0f);
    box->border_color = {1.0f, 1.0f, 1.0f, 0.35f};
    return box;
}

}  // namespace

MainMenu::MainMenu(DailySeed today) : Control("MainMenu"), _today(std::move(today)) {
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    hide();
}

MainMenu::~MainMenu() = default;

std::optional<std::string> MainMenu::load(std::string_view layout) {
    if (auto error = LayoutFile::load(layout, *this)) return error;
    LayoutWidgets widgets(*this, std::string(layout));
    // The paths repeat the layout's tree, so a button moved there needs its path changed here. A
    // failed lookup is not checked one by one: the error is read once, after the last of them.
    _start_button = widgets.by_path<Button>("Layout/Buttons/StartButton");
    _daily_button = widgets.by_path<Button>("Layout/Buttons/Online/DailyButton");
    _leaderboard_button = widgets.by_path<Button>("Layout/Buttons/Online/LeaderboardButton");
    _shop_button = widgets.by_path<Button>("Layout/Buttons/ShopButton");
    _settings_button = widgets.by_path<Button>("Layout/Buttons/SettingsButton");
    _overlay = widgets.by_unique_name<Control>("Overlay");
    _back_button = widgets.by_path<Button>("Overlay/Center/Panel/Box/BackButton");
    _overlay_title = widgets.by_unique_name<Label>("OverlayTitle");
    _overlay_body = widgets.by_unique_name<Label>("OverlayBody");
    _overlay_list = widgets.by_unique_name<VBoxContainer>("OverlayList");
    // A layout without these two labels still loads; their pointers stay null and _refresh_record
    // skips them.
    _record = widgets.optional_unique<Label>("Record");
    _daily_best = widgets.optional_unique<Label>("DailyBest");
    if (widgets.error()) return widgets.error();
    // Over the menu's own widgets, and hidden with the menu.
    auto leaderboard = std::make_unique<LeaderboardPanel>();
    if (auto error = leaderboard->load()) return error;
    _leaderboard = &add_child(std::move(leaderboard));
    return std::nullopt;
}

void MainMenu::_ready() {
    theme = UITheme::get_theme();
    _connect_buttons();
    _refresh_record();
}

void MainMenu::_connect_buttons() {
    // Skips a null button, so a menu whose layout failed to load can still become ready. These
    // connections are separate from the row ones because they must survive a change of panel.
    const auto connect = [this](Button* button, std::function<void()> work) {
        if (!button) return;
        _button_connections.push_back(button->pressed.connect(clicking(std::move(work))));
    };
    connect(_start_button, [this] { start_pressed.emit(); });
    connect(_daily_button, [this] { daily_pressed.emit(); });
    connect(_leaderboard_button, [this] {
        if (_leaderboard) _leaderboard->open();
    });
    // A panel opened from the menu starts at its top; one rebuilt by its own rows keeps
    // its place.
    connect(_shop_button, [this] {
        _scroll_to_top();
        _show_shop();
    });
    connect(_settings_button, [this] {
        _scroll_to_top();
        _show_settings();
    });
    connect(_back_button, [this] {
        if (_overlay) _overlay->hide();
    });
}

void MainMenu::_scroll_to_top() {
    if (!_overlay_list) return;
    if (auto* scroll = dynamic_cast<ScrollContainer*>(_overlay_list->parent()))
        scroll->set_scroll(0.0f);
}

// Hiding needs no refresh, and a change before the menu is in the tree is left to _ready, which
// does the first one.
void MainMenu::_visibility_changed() {
    // A record set in the last run shows on return.
    if (visible() && is_inside_tree()) _refresh_record();
}

void MainMenu::_refresh_record() {
    const Global& progress = global();
    if (_record) _record->set_text(formatted(RECORD_FORMAT, progress.high_score));
    if (!_daily_best) return;
    // Another day's best is no best today.
    const bool today = progress.daily_best_date == static_cast<int>(_today.date());
    // The stored score counts only with its own date: a best of 50 from another day shows
    // NO_DAILY_BEST, not 50.
    _daily_best->set_text(today ? formatted(DAILY_BEST_FORMAT, progress.daily_best_score)
                                : std::string(NO_DAILY_BEST));
}

// --- The shared overlay.

void MainMenu::_open_panel(std::string_view title, std::string_view body) {
    // Subscriptions go before the rows, since the slider handlers hold references to labels inside
    // those rows. A press handler that rebuilds its panel drops its own connection here, so it
    // must make the rebuild its last step.
    _row_presses.clear();
    _row_changes.clear();
    _row_drags.clear();
    if (_overlay_list) {
        // The button whose press led here may be among these rows, so they are queued for freeing
        // instead of being deleted under the running press.
        for (std::size_t i = 0; i < _overlay_list->child_count(); ++i)
            _overlay_list->child(i)->queue_free();
    }
    if (_overlay_title) _overlay_title->set_text(title);
    if (_overlay_body) _overlay_body->set_text(body);
    if (_overlay) _overlay->show();
}

void MainMenu::_add_row(std::unique_ptr<Control> row) {
    if (_overlay_list) _overlay_list->add_child(std::move(row));
}

// For buttons inside overlay rows: the connection is kept in _row_presses and goes when the next
// panel opens. Connect while the caller still owns the button, before it is moved into its row.
void MainMenu::_connect_press(Button& button, std::function<void()> on_press) {
    _row_presses.push_back(button.pressed.connect(std::move(on_press)));
}

void MainMenu::_add_menu_button(std::string_view text, std::function<void()> work) {
    auto button = std::make_unique<Button>("MenuButton", text);
    button->custom_minimum_size = MENU_BUTTON_SIZE;
    _connect_press(*button, clicking(std::move(work)));
    _add_row(std::move(button));
}

// --- The shop.

void MainMenu::_show_shop() {
    // Reads the coins again on each build, so after a purchase the balance and the buy buttons of
    // the other skins follow too.
    _open_panel(SHOP_TITLE, formatted(SHOP_BODY_FORMAT, global().coins));
    for (const Skin& skin : SkinManager::SKINS)
        _add_shop_row(skin);
}

void MainMenu::_add_shop_row(const Skin& skin) {
    auto row = std::make_unique<HBoxContainer>("SkinRow");
    row->separation = ROW_SPACING;

    auto& swatch = row->create_child<Panel>("Swatch");
    swatch.style_override = swatch_box(skin.color);
    swatch.custom_minimum_size = SWATCH_SIZE;
    swatch.size_flags_vertical = SIZE_SHRINK_CENTER;
    // A drag that starts on it scrolls the list.
    swatch.mouse_filter = MouseFilter::PASS;

    auto& name = row->create_child<Label>("Name", skin.name);
    // The name takes the spare width, which pushes the action button to the far end of the row.
    name.size_flags_horizontal = SIZE_FILL | SIZE_EXPAND;
    name.vertical_alignment = VerticalAlignment::CENTER;

    row->add_child(_make_shop_button(skin));
    _add_row(std::move(row));
}

// Picks one of three states, and their order matters: the active skin is tested first, or, being
// owned, it would offer to be selected again. An owned skin can be selected, and the rest show
// their price. The handlers capture their own copy of the id, so they don't depend on `skin` after
// this call.
std::unique_ptr<Button> MainMenu::_make_shop_button(const Skin& skin) {
    auto button = std::make_unique<Button>("Action");
    button->font_size_override = SHOP_BUTTON_FONT_SIZE;
    button->custom_minimum_size = SHOP_BUTTON_SIZE;
    const std::string id(skin.id);
    SkinManager& skins = skin_manager();
    if (global().active_skin == id) {
        button->set_text(SELECTED);
        button->disabled = true;
        return button;
    }
    if (skins.is_owned(id)) {
        button->set_text(SELECT);
        _connect_press(*button, clicking([this, id] {
            skin_manager().select(id);
            _show_shop();
        }));
        return button;
    }
    button->set_text(formatted(BUY_FORMAT, skin.price));
    // Having exactly the price is enough: 100 coins buy a skin of 100, while 99 leave the button
    // disabled.
    button->disabled = global().coins < skin.price;
    // A purchase plays the coin, not a click.
    _connect_press(*button, [this, id] {
        // A refused purchase plays no sound and selects nothing, but the shop is still rebuilt to
        // match the current state. A successful one also puts the new skin on at once.
        if (skin_manager().buy(id)) {
            audio_manager().play_sfx("coin");
            skin_manager().select(id);
        }
        _show_shop();
    });
    return button;
}

// --- The settings.

void MainMenu::_show_settings() {
    _open_panel(SETTINGS_TITLE, SETTINGS_BODY);
    Global& settings = global();
    // Each button shows the state as it is, not the state a press would bring.
    _add_sound_row(
        std::string(MUSIC) + (settings.music_muted ? OFF : ON),
        [this] {
            // The flag is read again at the press and not captured when the row is built, so the
            // toggle flips the current state.
            audio_manager().set_music_muted(!global().music_muted);
            _show_settings();
        },
        settings.music_volume, &AudioManager::set_music_volume);
    // The stored flags mean muted, so true reads OFF here, the reverse of _add_setting_toggle,
    // where true reads ON.
    _add_sound_row(
        std::string(SOUND_EFFECTS) + (settings.sfx_muted ? OFF : ON),
        [this] {
            audio_manager().set_sfx_muted(!global().sfx_muted);
            _show_settings();
        },
        settings.sfx_volume, &AudioManager::set_sfx_volume);
    // A mode other than "drag" counts as tilt, both in the text and in the press, which then goes
    // to "drag".
    const bool drag = settings.control_mode == "drag";
    _add_menu_button(std::string(CONTROL) + (drag ? DRAG_MODE : TILT_MODE), [this] {
        Global& progress = global();
        progress.control_mode = progress.control_mode == "drag" ? "gyro" : "drag";
        progress.save_game();
        _show_settings();
    });
    _add_sensitivity_row(DRAG_SENSITIVITY, settings.drag_sensitivity);
    _add_sensitivity_row(TILT_SENSITIVITY, settings.gyro_sensitivity);
    _add_setting_toggle(REDUCED_MOTION, settings.reduced_motion);
    // A stored step outside the range would index past TEXT_SIZES, so it is brought to the nearest
    // valid one first.
    const int text_size = std::clamp(settings.text_size, 0, Global::TEXT_SIZE_STEPS - 1);
    _add_menu_button(std::string(TEXT_SIZE) + TEXT_SIZES[text_size], [this] {
        Global& progress = global();
        // Steps forward and wraps around. With three steps, 0 goes to 1 and 2 goes to 0; a stored
        // 7 is first clamped to 2 and so also goes to 0.
        progress.text_size = (std::clamp(progress.text_size, 0, Global::TEXT_SIZE_STEPS - 1) + 1) %
                             Global::TEXT_SIZE_STEPS;
        UITheme::set_text_size(progress.text_size);
        progress.save_game();
        _show_settings();
    });
}

// The handler keeps a reference to `setting`, so pass a field that outlives the row, such as one
// of global(), and not a local. It writes the flag and saves, no more; a setting that has to be
// applied elsewhere, as the text size is, needs its own handler.
void MainMenu::_add_setting_toggle(std::string_view title, bool& setting) {
    _add_menu_button(std::string(title) + (setting ? ON : OFF), [this, &setting] {
        setting = !setting;
        global().save_game();
        _show_settings();
    });
}

// Taking the setter as a member pointer lets one builder serve both the music and the effects.
// `level` is just the starting value; later ones come from the slider.
void MainMenu::_add_sound_row(std::string_view toggle_text, std::function<void()> toggle, int level,
                              void (AudioManager::*set_level)(int)) {
    auto row = std::make_unique<HBoxContainer>("SoundRow");
    row->separation = ROW_SPACING;
    auto& button = row->create_child<Button>("Toggle", toggle_text);
    button.custom_minimum_size = MENU_BUTTON_SIZE;
    _connect_press(button, clicking(std::move(toggle)));

    auto& volume = row->create_child<VBoxContainer>("Volume");
    volume.size_flags_horizontal = SIZE_FILL | SIZE_EXPAND;
    volume.size_flags_vertical = SIZE_SHRINK_CENTER;
    auto& label = volume.create_child<Label>("Value", formatted(VOLUME_FORMAT, level));
    label.font_size_override = VOLUME_FONT_SIZE;
    label.horizontal_alignment = HorizontalAlignment::CENTER;
    auto& slider = volume.create_child<HSlider>("Slider");
    slider.min_value = 0.0;
    slider.max_value = Global::MAX_VOLUME;
    slider.step = 1.0;
    slider.custom_minimum_size = VOLUME_SLIDER_SIZE;
    // Placed without a signal, so opening the settings sends no level to the audio.
    slider.set_value_no_signal(level);
    // The bus follows every step, so the player hears the level while dragging.
    _row_changes.push_back(slider.value_changed.connect([&label, set_level](double value) {
        // Rounded, as a plain cast cuts the fraction: 69.9999 would become 69 where 70 is meant.
        const int percent = static_cast<int>(std::lround(value));
        (audio_manager().*set_level)(percent);
        label.set_text(formatted(VOLUME_FORMAT, percent));
    }));
    // Saving waits for the end of the drag, which spares a file write at each step.
    _row_drags.push_back(slider.drag_ended.connect([](bool) { global().save_game(); }));
    _add_row(std::move(row));
}

// `setting` is held by reference and written straight from the slider, so it must outlive the row,
// as the fields of global() do. The title is copied into the handler because its string_view may
// not last beyond this call.
void MainMenu::_add_sensitivity_row(std::string_view title, double& setting) {
    auto row = std::make_unique<VBoxContainer>("SensitivityRow");
    row->separation = SENSITIVITY_SPACING;
    auto& label = row->create_child<Label>("Value", sensitivity_text(title, setting));
    label.font_size_override = SENSITIVITY_FONT_SIZE;
    auto& slider = row->create_child<HSlider>("Slider");
    slider.min_value = Global::MIN_SENSITIVITY;
    slider.max_value = Global::MAX_SENSITIVITY;
    // Matches the one decimal that sensitivity_text prints, so a move of one step shows in the
    // label.
    slider.step = 0.1;
    slider.custom_minimum_size = SLIDER_SIZE;
    // Set before any handler listens, so building the row changes nothing.
    slider.set_value_no_signal(setting);
    // The steering reads the setting afresh at each use, so it applies at once; the
    // file is written once per drag.
    _row_changes.push_back(
        slider.value_changed.connect([&setting, &label, title = std::string(title)](double value) {
            setting = value;
            label.set_text(sensitivity_text(title, value));
        }));
    _row_drags.push_back(slider.drag_ended.connect([](bool) { global().save_game(); }));
    _add_row(std::move(row));
}
