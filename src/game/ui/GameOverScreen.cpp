/*
 * Builds the result panel once, hidden and with empty labels, then refills those labels for every
 * finished run and shows it. Nothing here hides the panel after a press; that is left to whoever
 * listens to the signals.
 */
#include "game/ui/GameOverScreen.h"

#include <cstdio>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace {

// Text past 127 bytes is cut, and a Persian letter takes two bytes in UTF-8.
std::string formatted(const char* format, int value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// The labels are initialised in the order the class declares them, which is also the order they
// join the stack.
GameOverScreen::GameOverScreen()
    : CenteredPanel("GameOverScreen", {0.02f, 0.03f, 0.09f, 0.62f}, 430.0f),
      _title(&add_title("")),
      _result(&add_line(34)),
      _sub(&add_line(26)),
      _coins(&add_line(24, &COINS_COLOR)) {
    add_button("دوباره", retry_pressed);
    _watch = &add_button("تماشای این دور", watch_pressed);
    _watch->hide();
    add_button("منوی اصلی", menu_pressed);
    hide();
}

void GameOverScreen::offer_watch(bool offered) {
    _watch->set_visible(offered);
}

void GameOverScreen::show_result(int score, int best, bool is_record, int run_coins) {
    _title->set_text("پایان دور!");
    _result->set_text(formatted("امتیاز این دور: %d", score));
    // The colour is set every time, so a plain result after a record is white again.
    _sub->set_text(is_record ? std::string("رکورد جدید! آفرین")
                             : formatted("بهترین رکورد: %d", best));
    _sub->font_color_override = is_record ? RECORD_COLOR : BEST_COLOR;
    _coins->set_text(formatted("سکه\u200Cهای این دور: %d", run_coins));
    show();
}
