#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/ui/Control.h"
#include "game/DailySeed.h"

class AudioManager;
class Button;
class Label;
class LeaderboardPanel;
class VBoxContainer;
struct Skin;

// The screen between runs: the best record and the buttons (start, the daily track
// with the day's best, the leaderboard, shop, settings). The shop and the settings open
// in one shared overlay whose rows the menu builds in code, afresh each time a panel
// opens, so they always show the current state; the leaderboard has a panel of its own.
// Its layout, scenes/ui/MainMenu.json, holds the widgets below; only the record labels
// may be left out.
class MainMenu : public Control {
public:
    static constexpr std::string_view LAYOUT = "scenes/ui/MainMenu.json";

    static constexpr const char* DAILY_BEST_FORMAT = "بهترین امروز: %d";
    static constexpr const char* NO_DAILY_BEST = "امروز هنوز بازی نکرده\u200Cای";

    // Hidden until the game enters the menu. `today` tells which day's best to show.
    explicit MainMenu(DailySeed today = DailySeed());
    ~MainMenu() override;

    // Builds the menu from its layout and finds its widgets. The error names the file
    // and the widget when the layout is missing, broken or lacks one of them.
    std::optional<std::string> load(std::string_view layout = LAYOUT);

    Signal<> start_pressed;
    Signal<> daily_pressed;

    void _show_shop();
    void _show_settings();

    // The layout's widgets; null when the layout lacks them.
    Button* start_button() const { return _start_button; }
    Button* daily_button() const { return _daily_button; }
    Button* leaderboard_button() const { return _leaderboard_button; }
    Button* shop_button() const { return _shop_button; }
    Button* settings_button() const { return _settings_button; }
    Button* back_button() const { return _back_button; }
    Control* overlay() const { return _overlay; }
    Label* overlay_title() const { return _overlay_title; }
    Label* overlay_body() const { return _overlay_body; }
    VBoxContainer* overlay_list() const { return _overlay_list; }
    Label* record() const { return _record; }
    Label* daily_best() const { return _daily_best; }
    LeaderboardPanel* leaderboard() const { return _leaderboard; }

protected:
    void _ready() override;
    void _visibility_changed() override;

private:
    void _connect_buttons();
    void _refresh_record();
    // When the list scrolls (the layout may put it in a scroll container).
    void _scroll_to_top();
    // Frees the rows of the last panel, sets the title and the body, shows the overlay.
    void _open_panel(std::string_view title, std::string_view body);
    // Dropped when the layout has no list.
    void _add_row(std::unique_ptr<Control> row);
    // A row button of `text`, at least 400 x 60, that clicks and then does `work`.
    void _add_menu_button(std::string_view text, std::function<void()> work);
    void _add_shop_row(const Skin& skin);
    std::unique_ptr<Button> _make_shop_button(const Skin& skin);
    // A menu button reading `title` and the setting's state that flips it and saves.
    void _add_setting_toggle(std::string_view title, bool& setting);
    // A mute toggle of `toggle_text` beside a level slider from 0 to 100 % that applies
    // each step through `set_level` and saves when a drag ends.
    void _add_sound_row(std::string_view toggle_text, std::function<void()> toggle, int level,
                        void (AudioManager::*set_level)(int));
    // A title with the value, and a slider from 0.4 to 2.0 that writes `setting` on
    // every step and saves when a drag ends.
    void _add_sensitivity_row(std::string_view title, double& setting);
    void _connect_press(Button& button, std::function<void()> on_press);

    const DailySeed _today;
    Button* _start_button = nullptr;
    Button* _daily_button = nullptr;
    Button* _leaderboard_button = nullptr;
    Button* _shop_button = nullptr;
    Button* _settings_button = nullptr;
    Button* _back_button = nullptr;
    Control* _overlay = nullptr;
    Label* _overlay_title = nullptr;
    Label* _overlay_body = nullptr;
    VBoxContainer* _overlay_list = nullptr;
    Label* _record = nullptr;
    Label* _daily_best = nullptr;
    LeaderboardPanel* _leaderboard = nullptr;

    std::vector<Signal<>::Connection> _button_connections;
    // The rows' subscriptions, dropped with the rows when the next panel opens.
    std::vector<Signal<>::Connection> _row_presses;
    std::vector<Signal<double>::Connection> _row_changes;
    std::vector<Signal<bool>::Connection> _row_drags;
};
