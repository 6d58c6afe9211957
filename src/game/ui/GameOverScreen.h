#pragma once

#include "engine/core/Signal.h"
#include "game/ui/CenteredPanel.h"

// The result panel after a run: its score, the record (or a new record) and its
// coins, with buttons to play again, to watch the run (when its replay is at hand) or
// to return to the menu. It only emits events.
class GameOverScreen : public CenteredPanel {
public:
    static constexpr glm::vec4 RECORD_COLOR{1.0f, 0.84f, 0.25f, 1.0f};
    static constexpr glm::vec4 BEST_COLOR{1.0f, 1.0f, 1.0f, 0.85f};
    static constexpr glm::vec4 COINS_COLOR{1.0f, 0.84f, 0.3f, 1.0f};

    GameOverScreen();

    // Fills the labels and shows the panel.
    void show_result(int score, int best, bool is_record, int run_coins);
    // Whether the watch button shows.
    void offer_watch(bool offered);

    Signal<> retry_pressed;
    Signal<> watch_pressed;
    Signal<> menu_pressed;

    const Label& title_label() const { return *_title; }
    const Label& result_label() const { return *_result; }
    const Label& sub_label() const { return *_sub; }
    const Label& coins_label() const { return *_coins; }
    const Button& watch_button() const { return *_watch; }

private:
    Label* _title;
    Label* _result;
    Label* _sub;
    Label* _coins;
    Button* _watch = nullptr;
};
