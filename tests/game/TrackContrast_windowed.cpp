// How well obstacles and booster pads stand out from the floor around them, measured on
// the frames the game draws: the WCAG contrast ratio of the mean relative luminance of
// the object's pixels against the floor's pixels beside and in front of it, for every
// obstacle type and the pad at three distances ahead of the ball, the least with each
// ball skin worn and over frames (the floor's light moves), and again with the
// high-contrast setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/BoosterPad.h"
#include "game/Coin.h"
#include "game/GameManager.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "game/TrackGenerator.h"
#include "game/TrackSegment.h"
#include "game/ui/HUD.h"
#include "game/ui/PauseMenu.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SkinManager.h"
#include "support/FlashCounter.h"
#include "support/ScreensWindow.h"
#include "support/UiWindow.h"

namespace {

using Mask = std::vector<bool>;

Mask changed(const Image& before, const Image& after) {
    return UiWindow::changed(before, after, 6);
}

// The floor next to an object: floor pixels off the object within a quarter of the
// object's size on screen from it (at least 4 pixels), where the eye compares the two,
// beside and in front of it. The floor seen above an object's top lies far behind it.
Mask around(const Mask& object, const Mask& floor, int width) {
    const int height = static_cast<int>(object.size()) / width;
    int left = width, right = -1, top = height, bottom = -1;
    for (std::size_t i = 0; i < object.size(); ++i) {
        if (!object[i]) continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    const int reach = std::max(4, std::max(right - left, bottom - top) / 4);
    // A square dilation, by rows and then by columns.
    Mask rows(object.size(), false), near(object.size(), false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int dx = -reach; dx <= reach && !rows[y * width + x]; ++dx) {
                const int at = x + dx;
                rows[y * width + x] = at >= 0 && at < width && object[y * width + at];
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int dy = -reach; dy <= reach && !near[y * width + x]; ++dy) {
                const int at = y + dy;
                near[y * width + x] = at >= 0 && at < height && rows[at * width + x];
            }
        }
    }
    const int beside_from = top + (bottom - top) / 4;
    Mask ring(object.size(), false);
    for (std::size_t i = 0; i < object.size(); ++i)
        ring[i] = near[i] && floor[i] && !object[i] && static_cast<int>(i) / width >= beside_from;
    return ring;
}

double mean_luminance(const Image& image, const Mask& mask) {
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (!mask[i]) continue;
        sum += FlashCounter::relative_luminance(&image.rgba[i * 4]);
        ++count;
    }
    return count ? sum / count : 0.0;
}

double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class TrackContrast : public ScreensWindow {
protected:
    // The ball stands at the start; the track carries nothing but the object under test.
    void SetUp() override {
        ScreensWindow::SetUp();
        ASSERT_NE(game, nullptr);
        for (const Skin& skin : SkinManager::SKINS)
            global().owned_skins.emplace_back(skin.id);
        game->player.set_frozen(true);
        frames(2);
        for (TrackSegment* segment : game->track_generator.segments()) {
            for (Obstacle* obstacle : segment->obstacles)
                obstacle->deactivate();
            for (Coin* coin : segment->coins)
                coin->deactivate();
            segment->powerup->deactivate();
            segment->booster->deactivate();
            segment->pending_count = 0;
        }
        game->hud->hide();
    }
    // A place on the floor ahead of the ball, turned as its segment (the object stands
    // apart from the track, so that the track can be hidden without it).
    Transform3D ahead(float distance) const {
        const glm::vec3 ball = game->player.global_position();
        const glm::vec3 at = ball - game->track_generator.current_frame.basis[2] * distance;
        TrackSegment* nearest = nullptr;
        for (TrackSegment* segment : game->track_generator.segments()) {
            if (!nearest || glm::distance(segment->global_position(), at) <
                                glm::distance(nearest->global_position(), at))
                nearest = segment;
        }
        Transform3D frame = nearest->global_transform();
        glm::vec3 local = glm::transpose(frame.basis) * (at - frame.origin);
        local.y = 0.0f;
        frame.origin += frame.basis * local;
        return frame;
    }
    // Masks of the object and of the floor, from the world drawn with parts hidden. The
    // pool of shade under the object darkens the floor: it counts as floor.
    struct Masks {
        Mask object, floor;
    };
    Masks masks_of(Node3D& object) {
        game->player.set_visible(false);
        game->track_generator.set_visible(false);
        object.set_visible(false);
        const Image sky = frames(2);
        object.set_visible(true);
        Node3D* shade = object.get_node_as<Node3D>("Shade");
        if (shade) shade->set_visible(false);
        const Image object_alone = frames(2);
        if (shade) shade->set_visible(true);
        object.set_visible(false);
        game->track_generator.set_visible(true);
        const Image floor_alone = frames(2);
        object.set_visible(true);
        game->player.set_visible(true);
        return {changed(sky, object_alone), changed(sky, floor_alone)};
    }
    // The object as drawn against the floor it stands on, drawn again without the
    // object but with its pool: the colours of the two surfaces side by side, apart
    // from the object's glow spilling over the floor.
    double ratio(Node3D& object, const Masks& masks, const std::string& shot_name) {
        const Image seen = frames(1);
        if (!shot_name.empty()) UiWindow::save(seen, shot_name);
        std::vector<Node3D*> hidden;
        for (std::size_t i = 0; i < object.child_count(); ++i) {
            auto* part = dynamic_cast<Node3D*>(object.child(i));
            if (!part || part->name() == "Shade" || !part->visible()) continue;
            part->set_visible(false);
            hidden.push_back(part);
        }
        const Image ground = frames(1);
        for (Node3D* part : hidden)
            part->set_visible(true);
        const Mask ring = around(masks.object, masks.floor, seen.width);
        const double lit = mean_luminance(seen, masks.object);
        const double floor = mean_luminance(ground, ring);
        return contrast(lit, floor);
    }
};

}  // namespace

// Where a player reads an object: at the middle distance (the screenshots' one), about to
// reach the ball, and far ahead in the fog.
constexpr std::array<float, 3> DISTANCES = {8.0f, 5.0f, 16.0f};

TEST_P(TrackContrast, EveryObstacleAndThePadStandOutFromTheFloorInEverySkin) {
    Random rng(5);
    std::array<Transform3D, DISTANCES.size()> places;
    for (std::size_t d = 0; d < DISTANCES.size(); ++d)
        places[d] = ahead(DISTANCES[d]);
    Node3D& stand = runtime->root().create_child<Node3D>("Stand");
    for (int kind = 0; kind <= Obstacle::TYPE_COUNT; ++kind) {
        const bool pad = kind == Obstacle::TYPE_COUNT;
        Node3D* object = nullptr;
        if (pad) {
            auto& booster = stand.add_child(std::make_unique<BoosterPad>());
            booster.activate();
            object = &booster;
        } else {
            auto& obstacle = stand.add_child(std::make_unique<Obstacle>());
            obstacle.activate(static_cast<Obstacle::Type>(kind), rng);
            object = &obstacle;
        }
        runtime->tree().tweens().step(1.0, false);  // the spawn's growth, done
        game->pause_game();
        game->pause_menu->hide();
        std::array<Masks, DISTANCES.size()> masks;
        for (std::size_t d = 0; d < DISTANCES.size(); ++d) {
            stand.set_global_transform(places[d]);
            masks[d] = masks_of(*object);
        }
        const std::string name = pad ? "pad" : "obstacle_" + std::to_string(kind);
        // Each skin at one of the distances in turn, so every distance sees four skins
        // and the floor's light at as many moments.
        double least = 1e9;
        for (std::size_t i = 0; i < SkinManager::SKINS.size(); ++i) {
            const Skin& skin = SkinManager::SKINS[i];
            const std::size_t d = i % DISTANCES.size();
            stand.set_global_transform(places[d]);
            skin_manager().select(std::string(skin.id));
            least = std::min(least,
                             ratio(*object, masks[d], skin.id == "neon" ? "contrast_" + name : ""));
        }
        global().high_contrast = true;
        game->apply_high_contrast();
        // The floor's light moves with time: the least of two frames at each distance.
        double raised = 1e9;
        for (std::size_t d = 0; d < DISTANCES.size(); ++d) {
            stand.set_global_transform(places[d]);
            raised =
                std::min(raised, ratio(*object, masks[d], d == 0 ? "contrast_high_" + name : ""));
            raised = std::min(raised, ratio(*object, masks[d], ""));
        }
        global().high_contrast = false;
        game->apply_high_contrast();
        std::printf("[contrast] %-12s least over skins and distances %.2f, high contrast %.2f\n",
                    name.c_str(), least, raised);
        EXPECT_GE(least, 3.0) << name;
        EXPECT_GT(raised, least * 1.3) << name;
        game->resume_game();
        object->queue_free();
        frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TrackContrast,
                         ::testing::Values(WindowShape{"Landscape480x360", {480, 360}}),
                         CaseName());
