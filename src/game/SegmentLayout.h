/*
 * Decides what a segment will carry without touching a scene node. The stages of draw build on one
 * another: blocked lanes first, then the lanes left free, then coins, item and booster picked from
 * those, and the decorations last. All stages take their numbers from the one generator passed in,
 * so adding, dropping or reordering a draw changes what follows for the same seed.
 */
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>

#include "game/Obstacle.h"
#include "game/PowerUp.h"
#include "services/Global.h"

// What one placement lays on a segment: the blocked lanes with their obstacle types,
// the coin row, the item, the booster pad and the three floating decorations. It is
// drawn from the track's generator in a fixed order, so a seed always gives the same
// track; drawing allocates nothing.
struct SegmentLayout {
    static constexpr int LANES = Global::LANE_COUNT;
    static constexpr int DECOR_SLOTS = 3;
    static constexpr int COINS = 3;
    static constexpr float COIN_HEIGHT = 0.95f;
    static constexpr std::array<float, COINS> COIN_Z{-3.4f, 0.0f, 3.4f};
    static constexpr glm::vec3 ITEM_PLACE{0.0f, 1.0f, 4.5f};  // x is the lane's
    // Layouts 0 to 2 get no obstacle, item or booster, though coins may appear from index 1.
    static constexpr int FIRST_LAYOUT_INDEX_WITH_HAZARDS = 3;
    static constexpr int NO_LANE = -1;
    // At least one lane stays free, which keeps free_count in draw at 1 or more and its index
    // ranges valid.
    static constexpr int MAX_BLOCKED = LANES - 1;

    enum class ItemKind { NONE, GOOD, TRAP };
    // An item of a kind is one of these three, drawn evenly.
    static constexpr std::array<PowerUp::Type, 3> GOOD_ITEMS{PowerUp::SHIELD, PowerUp::MAGNET,
                                                             PowerUp::BOOST};
    static constexpr std::array<PowerUp::Type, 3> TRAPS{PowerUp::BLIND, PowerUp::INVERT,
                                                        PowerUp::QUAKE};

    struct PendingObstacle {
        int lane = 0;
        Obstacle::Type type = Obstacle::ASTEROID;
    };

    struct Decoration {
        bool shown = false;
        glm::vec3 position{0.0f};
        glm::vec3 scale{1.0f};
        glm::vec3 euler{0.0f};
        glm::vec3 spin{0.0f};
        float bob_amp = 0.0f;
        float bob_speed = 0.0f;
        float bob_phase = 0.0f;
    };

    // Only the first pending_count entries count; the others hold defaults that read as an
    // asteroid in lane 0.
    std::array<PendingObstacle, MAX_BLOCKED> pending{};
    int pending_count = 0;
    int coin_lane = NO_LANE;
    // Set on every layout with hazards, so item_type, not this lane, tells whether an item is
    // laid.
    int item_lane = NO_LANE;
    std::optional<PowerUp::Type> item_type;  // none when no item is laid
    bool has_booster = false;
    glm::vec3 booster_position{0.0f};
    std::array<Decoration, DECOR_SLOTS> decor{};

    // --- The rules behind single draws.
    static int blocked_lane_count(double roll, double difficulty);
    static Obstacle::Type obstacle_type_for(double t);
    static ItemKind item_kind(double roll, double difficulty);
    static float lane_x(int lane);

    bool is_blocked(int lane) const;

    // `rng` offers randf(), randf_range(from, to) and randi_range(from, to) (inclusive),
    // like Random. Every draw is its own statement: argument order is unspecified.
    template <typename Rng>
    static SegmentLayout draw(Rng& rng, int index, double difficulty, bool straight);

private:
    template <typename Rng>
    void _draw_obstacles(Rng& rng, double difficulty);
    template <typename Rng>
    void _draw_item(Rng& rng, const std::array<int, LANES>& free, int free_count,
                    double difficulty);
    template <typename Rng>
    void _draw_booster(Rng& rng, const std::array<int, LANES>& free, int free_count);
    template <typename Rng>
    static Decoration _draw_decoration(Rng& rng);
};

template <typename Rng>
SegmentLayout SegmentLayout::draw(Rng& rng, int index, double difficulty, bool straight) {
    SegmentLayout layout;
    const bool hazards = index >= FIRST_LAYOUT_INDEX_WITH_HAZARDS;
    if (hazards) layout._draw_obstacles(rng, difficulty);

    // Open lanes are packed to the front: with lane 1 of three blocked, free begins 0, 2 and
    // free_count is 2.
    std::array<int, LANES> free{};
    int free_count = 0;
    for (int lane = 0; lane < LANES; ++lane) {
        if (!layout.is_blocked(lane)) free[free_count++] = lane;
    }

    // The index is tested first, so layout 0 spends no number on the coin roll.
    if (index >= 1 && rng.randf() < 0.45) {
        layout.coin_lane = free[rng.randi_range(0, free_count - 1)];
    }
    if (hazards) layout._draw_item(rng, free, free_count, difficulty);
    // A curved segment skips the roll as well as the pad, so the straight flag also changes the
    // numbers the decorations get.
    if (hazards && straight && rng.randf() < 0.3) layout._draw_booster(rng, free, free_count);
    for (Decoration& decoration : layout.decor)
        decoration = _draw_decoration(rng);
    return layout;
}

template <typename Rng>
void SegmentLayout::_draw_obstacles(Rng& rng, double difficulty) {
    const int blocked = blocked_lane_count(rng.randf(), difficulty);
    // Has to list every lane index, since the picks are taken from this array.
    std::array<int, LANES> lanes{0, 1, 2};
    int lanes_left = LANES;
    for (int i = 0; i < blocked; ++i) {
        const auto pick = static_cast<int>(rng.randi_range(0, lanes_left - 1));
        const int lane = lanes[pick];
        // Closes the gap left by the pick, so no lane is blocked twice: picking index 0 from 0, 1,
        // 2 leaves 1, 2 for the next round.
        for (int j = pick; j + 1 < lanes_left; ++j)
            lanes[j] = lanes[j + 1];
        --lanes_left;
        const Obstacle::Type type = obstacle_type_for(rng.randf());
        pending[pending_count++] = {lane, type};
    }
}

template <typename Rng>
void SegmentLayout::_draw_item(Rng& rng, const std::array<int, LANES>& free, int free_count,
                               double difficulty) {
    // The lane is drawn even when no item follows; the booster rule still avoids it.
    item_lane = free[rng.randi_range(0, free_count - 1)];
    const ItemKind kind = item_kind(rng.randf(), difficulty);
    // Both ends of the range are included, so 0 to 2 must match the three entries of GOOD_ITEMS
    // and TRAPS.
    if (kind == ItemKind::GOOD) item_type = GOOD_ITEMS[rng.randi_range(0, 2)];
    if (kind == ItemKind::TRAP) item_type = TRAPS[rng.randi_range(0, 2)];
}

template <typename Rng>
void SegmentLayout::_draw_booster(Rng& rng, const std::array<int, LANES>& free, int free_count) {
    std::array<int, LANES> lanes{};
    int count = 0;
    for (int i = 0; i < free_count; ++i) {
        if (free[i] != coin_lane && free[i] != item_lane) lanes[count++] = free[i];
    }
    // With lanes 0 and 2 free, coins in 0 and the item in 2, no lane is left over. The pad then
    // shares one of the free lanes rather than landing behind an obstacle.
    if (count == 0) {
        lanes = free;
        count = free_count;
    }
    const int lane = lanes[rng.randi_range(0, count - 1)];
    // Travel runs toward -Z, so the pad lies in the far part of the segment, after the item at z
    // 4.5.
    const auto z = static_cast<float>(rng.randf_range(-5.0, -2.5));
    const auto x = lane_x(lane) + static_cast<float>(rng.randf_range(-0.4, 0.4));
    has_booster = true;
    booster_position = {x, 0.0f, z};
}

template <typename Rng>
SegmentLayout::Decoration SegmentLayout::_draw_decoration(Rng& rng) {
    constexpr double TAU = 6.283185307179586;
    Decoration d;
    // About 18% of the slots stay hidden and cost this one draw; a shown one makes fifteen more
    // calls to the generator.
    if (rng.randf() >= 0.82) return d;
    d.shown = true;
    const float side = rng.randf() < 0.5 ? -1.0f : 1.0f;
    d.position.x = side * static_cast<float>(rng.randf_range(9.0, 17.0));
    d.position.y = static_cast<float>(rng.randf_range(0.5, 8.0));
    d.position.z = static_cast<float>(rng.randf_range(-5.0, 5.0));
    const auto s = static_cast<float>(rng.randf_range(0.5, 2.4));
    const auto stretch = static_cast<float>(rng.randf_range(0.7, 1.3));
    // Only the height is stretched: s 2.0 with stretch 1.3 gives 2.0, 2.6, 2.0.
    d.scale = {s, s * stretch, s};
    d.euler.x = static_cast<float>(TAU * rng.randf());
    d.euler.y = static_cast<float>(TAU * rng.randf());
    d.euler.z = static_cast<float>(TAU * rng.randf());
    d.spin.x = static_cast<float>(rng.randf_range(-0.4, 0.4));
    d.spin.y = static_cast<float>(rng.randf_range(-0.5, 0.5));
    d.spin.z = static_cast<float>(rng.randf_range(-0.3, 0.3));
    d.bob_amp = static_cast<float>(rng.randf_range(0.3, 1.1));
    d.bob_speed = static_cast<float>(rng.randf_range(0.6, 1.6));
    // The track animates all decorations from one clock; a random phase keeps them from bobbing in
    // step.
    d.bob_phase = static_cast<float>(TAU * rng.randf());
    return d;
}
