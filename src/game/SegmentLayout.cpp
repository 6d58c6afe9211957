/*
 * Turns single random rolls into outcomes by comparing them with cumulative thresholds, and tells
 * which lanes a layout has blocked. Nothing here draws numbers itself: the templates in the header
 * do, and so fix the order of draws.
 */
#include "game/SegmentLayout.h"

#include <algorithm>

#include "services/Global.h"

namespace {
constexpr double lerp(double from, double to, double weight) {
    return from + (to - from) * weight;
}
}  // namespace

int SegmentLayout::blocked_lane_count(double roll, double difficulty) {
    const double p_none = lerp(0.35, 0.1, difficulty);
    const double p_two = lerp(0.1, 0.4, difficulty);
    if (roll < p_none) return 0;
    if (roll > 1.0 - p_two) return std::min(2, LANES - 1);
    return 1;
}

Obstacle::Type SegmentLayout::obstacle_type_for(double t) {
    if (t < 0.25) return Obstacle::ASTEROID;
    if (t < 0.45) return Obstacle::GUARDBLOCK;
    if (t < 0.6) return Obstacle::CRYSTAL;
    if (t < 0.75) return Obstacle::BEAM;
    if (t < 0.9) return Obstacle::SLIDER;
    return Obstacle::CRUSHER;
}

SegmentLayout::ItemKind SegmentLayout::item_kind(double roll, double difficulty) {
    constexpr double GOOD_CHANCE = 0.12;
    const double trap_chance = lerp(0.05, 0.16, difficulty);
    if (roll < GOOD_CHANCE) return ItemKind::GOOD;
    if (roll < GOOD_CHANCE + trap_chance) return ItemKind::TRAP;
    return ItemKind::NONE;
}

float SegmentLayout::lane_x(int lane) {
    return static_cast<float>(Global::lane_to_x(lane));
}

bool SegmentLayout::is_blocked(int lane) const {
    for (int i = 0; i < pending_count; ++i) {
        if (pending[i].lane == lane) return true;
    }
    return false;
}
