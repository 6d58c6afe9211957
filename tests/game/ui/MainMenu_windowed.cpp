// The main menu with its shop and settings drawn over the game in a real window, at a
// landscape desktop size and a portrait phone size. The images go to
// build/test-output/.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Runtime.h"
#include "engine/input/InputEventMouseWheel.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/ScrollContainer.h"
#include "engine/ui/VBoxContainer.h"
#include "game/GameManager.h"
#include "game/ui/MainMenu.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SkinManager.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"
#include "support/ScreensWindow.h"
#include "support/UiWindow.h"

namespace {

class MenuScreens : public ScreensWindow {
protected:
    MainMenu* menu = nullptr;

    void SetUp() override {
        ScreensWindow::SetUp();
        ASSERT_NE(game, nullptr);
        global().high_score = 1234;
        global().coins = 300;
        game->go_to_menu();
        menu = game->main_menu;
    }
    Rect2 view() const { return {{0.0f, 0.0f}, game->_ui_layer->size()}; }
    static bool inside(const Rect2& outer, const Rect2& inner) {
        return inner.position.x >= outer.position.x && inner.position.y >= outer.position.y &&
               inner.end().x <= outer.end().x + 0.5f && inner.end().y <= outer.end().y + 0.5f;
    }
    const Control& panel() const { return *menu->get_node_as<Control>("Overlay/Center/Panel"); }
    ScrollContainer& scroll() const {
        return *dynamic_cast<ScrollContainer*>(menu->overlay_list()->parent());
    }
    // The last row of the open panel (the rows of the one before are being freed).
    const Control& last_row() const {
        const VBoxContainer& list = *menu->overlay_list();
        for (std::size_t i = list.child_count(); i-- > 0;) {
            auto* row = dynamic_cast<const Control*>(list.child(i));
            if (row && !row->is_queued_for_deletion()) return *row;
        }
        return list;
    }
    // Turns the wheel over the list until it is at its end, as far as it goes.
    void wheel_to_the_end() {
        const Rect2 list = scroll().get_global_rect();
        const glm::vec2 at = (list.position + list.size * 0.5f) * game->_ui_layer->scale();
        for (int i = 0; i < 40; ++i) {
            InputEventMouseWheel notch(at, -1.0f);
            runtime->tree().dispatch_input(notch);
        }
    }
};

}  // namespace

TEST_P(MenuScreens, TheMenuTheShopAndTheSettingsFitTheView) {
    UiWindow::save(frames(6), shot("menu"));
    ASSERT_NE(menu->start_button(), nullptr);
    EXPECT_TRUE(inside(view(), menu->start_button()->get_global_rect()));
    EXPECT_TRUE(inside(view(), menu->settings_button()->get_global_rect()));

    menu->_show_shop();
    UiWindow::save(frames(4), shot("shop"));
    EXPECT_TRUE(inside(view(), panel().get_global_rect()));
    EXPECT_TRUE(inside(view(), menu->back_button()->get_global_rect()));
    const bool portrait = GetParam().size.y > GetParam().size.x;
    EXPECT_EQ(scroll().max_scroll() == 0.0f, portrait)
        << "a phone shows the twelve rows at once, a landscape window scrolls them";
    // Every row is there, and scrolled to it, the last one shows inside the list.
    wheel_to_the_end();
    UiWindow::save(frames(2), shot("shop_end"));
    EXPECT_TRUE(inside(scroll().get_global_rect(), last_row().get_global_rect()));

    menu->_show_settings();
    UiWindow::save(frames(4), shot("settings"));
    EXPECT_TRUE(inside(view(), panel().get_global_rect()));
    EXPECT_EQ(scroll().max_scroll() == 0.0f, portrait)
        << "a phone shows every setting at once, a landscape window scrolls them";
    wheel_to_the_end();
    frames(2);
    EXPECT_TRUE(inside(scroll().get_global_rect(), last_row().get_global_rect()));
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuScreens,
                         ::testing::Values(WindowShape{"Landscape1280x720", {1280, 720}},
                                           WindowShape{"Portrait1080x1920", {1080, 1920}}),
                         CaseName());
