// Good items and traps as a player with each common colour-vision deficiency sees them:
// each item is drawn alone in the game's real window and look, the frames pass through
// the Machado, Oliveira and Fernandes (2009) simulations at severity 1.0, and every
// good item stays told apart from every trap by the shape of what it shows (its aura
// and its sign), whatever the colours become. The colour difference of the auras is
// reported beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Camera3D.h"
#include "engine/render/MeshInstance3D.h"
#include "game/CameraController.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "game/TrackGenerator.h"
#include "game/ui/HUD.h"
#include "game/ui/PauseMenu.h"
#include "support/ColourVision.h"
#include "support/ScreensWindow.h"
#include "support/UiWindow.h"

namespace {

using colour_vision::Deficiency;

struct Seen {
    std::vector<bool> shape;  // the pixels the whole item changes
    glm::vec3 aura{0.0f};     // the mean display colour of its aura alone
};

// Pixels where two frames differ noticeably.
std::vector<bool> changed(const Image& before, const Image& after) {
    return UiWindow::changed(before, after, 12);
}

glm::vec3 mean_colour(const Image& image, const std::vector<bool>& mask) {
    glm::dvec3 sum(0.0);
    int count = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (!mask[i]) continue;
        sum += glm::dvec3(image.rgba[i * 4], image.rgba[i * 4 + 1], image.rgba[i * 4 + 2]);
        ++count;
    }
    return count ? glm::vec3(sum / (255.0 * count)) : glm::vec3(0.0f);
}

double shape_difference(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? 1.0 - static_cast<double>(both) / either : 0.0;
}

const char* name_of(Deficiency deficiency) {
    switch (deficiency) {
        case Deficiency::NONE:
            return "normal";
        case Deficiency::PROTANOPIA:
            return "protanopia";
        case Deficiency::DEUTERANOPIA:
            return "deuteranopia";
        case Deficiency::TRITANOPIA:
            return "tritanopia";
    }
    return "";
}

class ItemCues : public ScreensWindow {
protected:
    PowerUp* item = nullptr;
    Image empty;

    // The world stands still behind a single item in front of the camera.
    void SetUp() override {
        ScreensWindow::SetUp();
        ASSERT_NE(game, nullptr);
        frames(3);
        game->pause_game();
        game->pause_menu->hide();
        game->hud->hide();
        game->track_generator.set_visible(false);
        game->player.set_visible(false);
        item = &runtime->root().create_child<PowerUp>();
        const glm::mat3 view = game->camera.global_transform().basis;
        item->set_global_position(game->camera.global_position() - view[2] * 3.6f -
                                  view[1] * 0.35f);
        empty = frames(3);
    }
    // The item of `type` as seen: all of it, then its aura alone.
    std::map<Deficiency, Seen> look_at(PowerUp::Type type) {
        item->activate(type);
        const Image whole = frames(3);
        UiWindow::save(whole, "item_" + std::to_string(static_cast<int>(type)));
        item->active_visual()->set_visible(false);
        item->icon()->set_visible(false);
        const Image aura = frames(3);
        item->deactivate();
        std::map<Deficiency, Seen> seen;
        for (const Deficiency deficiency : {Deficiency::NONE, Deficiency::PROTANOPIA,
                                            Deficiency::DEUTERANOPIA, Deficiency::TRITANOPIA}) {
            const Image background = colour_vision::simulate(empty, deficiency);
            const Image aura_seen = colour_vision::simulate(aura, deficiency);
            seen[deficiency] = {changed(background, colour_vision::simulate(whole, deficiency)),
                                mean_colour(aura_seen, changed(background, aura_seen))};
        }
        return seen;
    }
};

}  // namespace

TEST_P(ItemCues, EveryGoodItemAndEveryTrapDifferInShapeUnderEachDeficiency) {
    std::map<PowerUp::Type, std::map<Deficiency, Seen>> items;
    for (int i = 0; i < PowerUp::TYPE_COUNT; ++i)
        items[static_cast<PowerUp::Type>(i)] = look_at(static_cast<PowerUp::Type>(i));
    for (const auto& [good, good_seen] : items) {
        if (PowerUp::is_negative(good)) continue;
        for (const auto& [trap, trap_seen] : items) {
            if (!PowerUp::is_negative(trap)) continue;
            for (const auto& [deficiency, seen] : good_seen) {
                const Seen& other = trap_seen.at(deficiency);
                const double shape = shape_difference(seen.shape, other.shape);
                const double colour = colour_vision::ciede2000(colour_vision::lab(seen.aura),
                                                               colour_vision::lab(other.aura));
                std::printf("[cues] %d vs %d %-12s shape %.2f  aura dE00 %.1f\n",
                            static_cast<int>(good), static_cast<int>(trap), name_of(deficiency),
                            shape, colour);
                EXPECT_GE(shape, 0.25) << static_cast<int>(good) << " against "
                                       << static_cast<int>(trap) << ", " << name_of(deficiency);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ItemCues, ::testing::Values(WindowShape{"Square480", {480, 480}}),
                         CaseName());
