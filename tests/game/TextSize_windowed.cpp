// Every screen at each of the three text sizes, drawn in a real window of both shapes:
// no text is cut off, neither by the view's edges nor by a list's window. The settings
// panel's images go to build/test-output/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollContainer.h"
#include "game/GameManager.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/HUD.h"
#include "game/ui/MainMenu.h"
#include "game/ui/UITheme.h"
#include "services/Global.h"
#include "services/Services.h"
#include "support/ScreensWindow.h"
#include "support/UiWindow.h"

namespace {

// One window shape paired with one text size; the name becomes part of the test's name through
// CaseName().
struct TextSizeCase : NamedCase<TextSizeCase> {
    glm::ivec2 size;
    // Index into UITheme::TEXT_SCALES, also stored as the player's setting; the test indexes the
    // table with it unchecked, so a new case must stay within the table.
    int step;
};

class TextSizes : public ScreensWindowFor<TextSizeCase> {
protected:
    // The setting is made in this hook and not in the test body, because the test expects the
    // scale to be in force by its first lines.
    void before_game() override { global().text_size = GetParam().step; }
    // Builds an image name that differs by screen, step and window size, so the cases don't
    // overwrite one another: "menu" at step 0 gives "menu_text0_1280x720".
    std::string shot(const char* screen) const {
        return std::string(screen) + "_text" + std::to_string(GetParam().step) + "_" +
               std::to_string(GetParam().size.x) + "x" + std::to_string(GetParam().size.y);
    }

    // Every shown text of the UI layer whose rectangle leaves the view, or leaves across
    // the window of the list that holds it (a list scrolls up and down, never sideways).
    std::vector<std::string> cut_off() const {
        std::vector<std::string> found;
        // The view starts at the origin and takes its size from the UI layer, the same space the
        // controls' global rectangles are compared in.
        const Rect2 view{{0.0f, 0.0f}, game->_ui_layer->size()};
        _collect(*game->_ui_layer, view, nullptr, found);
        return found;
    }

private:
    // Half a unit of slack on both sides absorbs rounding: in a view 1280 wide, a right edge at
    // 1280.5 still passes and one at 1280.6 does not.
    static bool across(const Rect2& outer, const Rect2& inner) {
        return inner.position.x >= outer.position.x - 0.5f && inner.end().x <= outer.end().x + 0.5f;
    }
    static bool inside(const Rect2& outer, const Rect2& inner) {
        return across(outer, inner) && inner.position.y >= outer.position.y - 0.5f &&
               inner.end().y <= outer.end().y + 0.5f;
    }
    // An empty result means there is nothing to measure, either because the control is of another
    // kind or because its text is blank; its children are still walked.
    static std::string text_of(const Control& control) {
        if (auto* label = dynamic_cast<const Label*>(&control)) return label->text();
        if (auto* button = dynamic_cast<const Button*>(&control)) return button->text();
        return "";
    }
    // Walks the tree depth first, carrying down the innermost list around the current node, or
    // null outside a list, since that decides which rule a text is held to.
    static void _collect(const Node& node, const Rect2& view, const ScrollContainer* list,
                         std::vector<std::string>& found) {
        for (std::size_t i = 0; i < node.child_count(); ++i) {
            const auto* control = dynamic_cast<const Control*>(node.child(i));
            // Skipping a child skips its whole subtree, so texts under a hidden panel or under a
            // node that is not a Control are not measured.
            if (!control || !control->visible() || control->is_queued_for_deletion()) continue;
            const std::string text = text_of(*control);
            const Rect2 rect = control->get_global_rect();
            if (!text.empty()) {
                // Inside a list, the list's own window has to lie in the view and the text has to
                // fit its width. The text's height is left unchecked, as a row scrolled out of
                // sight is no fault.
                const bool shown = list ? inside(view, list->get_global_rect()) &&
                                              across(list->get_global_rect(), rect)
                                        : inside(view, rect);
                if (!shown) {
                    // The entry carries name, text, top and height, so a failed comparison with
                    // the empty list prints which text was cut and where.
                    found.push_back(control->name() + " \"" + text + "\" at " +
                                    std::to_string(rect.position.y) + "+" +
                                    std::to_string(rect.size.y));
                }
            }
            // A list applies to its descendants and not to itself, and a nested list replaces the
            // outer one.
            const auto* scroll = dynamic_cast<const ScrollContainer*>(control);
            _collect(*control, view, scroll ? scroll : list, found);
        }
    }
};

}  // namespace

TEST_P(TextSizes, NoScreenCutsAnyTextOff) {
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(UITheme::text_scale(), UITheme::TEXT_SCALES[GetParam().step]);
    // Long figures make the texts that show them wide, which is the harder case for fitting.
    global().high_score = 123456;
    global().coins = 98765;

    game->go_to_menu();
    // The frames are drawn before cut_off() runs, so the rectangles it reads belong to the screen
    // in the saved image.
    UiWindow::save(frames(3), shot("menu"));
    EXPECT_EQ(cut_off(), std::vector<std::string>{}) << "the menu";

    game->main_menu->_show_settings();
    UiWindow::save(frames(4), shot("settings"));
    EXPECT_EQ(cut_off(), std::vector<std::string>{}) << "the settings";

    game->main_menu->_show_shop();
    UiWindow::save(frames(3), shot("shop"));
    EXPECT_EQ(cut_off(), std::vector<std::string>{}) << "the shop";
    // cut_off() takes in whatever is still visible, so the overlay is closed before the next
    // screen is measured.
    game->main_menu->overlay()->hide();

    game->start_endless();
    game->hud->setup_run(123456);
    // Written straight into the game, so a six-digit score is there without playing for it.
    game->_score = 123456.0;
    game->hud->set_coins(999);
    UiWindow::save(frames(3), shot("hud"));
    EXPECT_EQ(cut_off(), std::vector<std::string>{}) << "the HUD";

    game->pause_game();
    UiWindow::save(frames(3), shot("pause"));
    EXPECT_EQ(cut_off(), std::vector<std::string>{}) << "the pause panel";
    game->resume_game();

    // Hidden so that the HUD's texts are not collected along with the result panel's.
    game->hud->hide();
    game->game_over_screen->show_result(123456, 123456, true, 999);
    UiWindow::save(frames(3), shot("result"));
    EXPECT_EQ(cut_off(), std::vector<std::string>{}) << "the result panel";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TextSizes,
    ::testing::Values(TextSizeCase{"Landscape1280x720Designed", {1280, 720}, 0},
                      TextSizeCase{"Landscape1280x720Large", {1280, 720}, 1},
                      TextSizeCase{"Landscape1280x720Largest", {1280, 720}, 2},
                      TextSizeCase{"Portrait1080x1920Designed", {1080, 1920}, 0},
                      TextSizeCase{"Portrait1080x1920Large", {1080, 1920}, 1},
                      TextSizeCase{"Portrait1080x1920Largest", {1080, 1920}, 2}),
    CaseName());
