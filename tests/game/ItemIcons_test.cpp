/*
 * Tests the item icons by turning each image's alpha channel into a pixel mask and comparing
 * areas. The mask gives what is drawn, and filling its holes gives the badge without its sign, so
 * the difference between the two counts is the size of the sign. Pairs of icons are compared by
 * how much of their combined area they share, once on the filled badges and once on the masks. The
 * first test also leaves each icon as a PNG in the build's test output.
 */
#include "game/ItemIcons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr PowerUpType ALL[] = {PowerUpType::SHIELD, PowerUpType::MAGNET, PowerUpType::BOOST,
                               PowerUpType::BLIND,  PowerUpType::INVERT, PowerUpType::QUAKE};

// Relies on the enum's order: BLIND and the types numbered after it are the traps.
bool is_trap(PowerUpType type) {
    return static_cast<int>(type) >= static_cast<int>(PowerUpType::BLIND);
}

// Which pixels are mostly covered.
std::vector<bool> mask(const Image& image) {
    std::vector<bool> covered(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < covered.size(); ++i)
        covered[i] = image.rgba[i * 4 + 3] >= 128;
    return covered;
}

// The mask with its holes filled: everything not reached from the border through
// uncovered pixels.
std::vector<bool> outline(const Image& image) {
    const std::vector<bool> covered = mask(image);
    const int w = image.width, h = image.height;
    std::vector<bool> outside(covered.size(), false);
    std::vector<int> stack;
    for (int x = 0; x < w; ++x) {
        stack.push_back(x);
        stack.push_back((h - 1) * w + x);
    }
    for (int y = 0; y < h; ++y) {
        stack.push_back(y * w);
        stack.push_back(y * w + w - 1);
    }
    // Flood fill from the border. A pixel may be stacked several times, as the corners are from
    // the start, but it is marked once and skipped afterwards, so the loop ends.
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        if (outside[at] || covered[at]) continue;
        outside[at] = true;
        const int x = at % w, y = at / w;
        // The column checks keep a step left or right from wrapping into the neighbouring row.
        if (x > 0) stack.push_back(at - 1);
        if (x + 1 < w) stack.push_back(at + 1);
        if (y > 0) stack.push_back(at - w);
        if (y + 1 < h) stack.push_back(at + w);
    }
    std::vector<bool> filled(covered.size());
    for (std::size_t i = 0; i < filled.size(); ++i)
        filled[i] = !outside[i];
    return filled;
}

// Shared pixels divided by pixels in either mask: 1 for equal masks, 0 for disjoint ones. Two
// empty masks count as equal.
double overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? static_cast<double>(both) / either : 1.0;
}

int count(const std::vector<bool>& pixels) {
    int n = 0;
    for (const bool pixel : pixels)
        n += pixel;
    return n;
}

std::string name_of(PowerUpType type) {
    return "icon_" + std::to_string(static_cast<int>(type));
}

}  // namespace

TEST(ItemIcons, EachIsAWhiteBadgeWithItsSignCutOut) {
    const auto dir = std::filesystem::path(ZARVEL_BUILD_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    for (const PowerUpType type : ALL) {
        SCOPED_TRACE(name_of(type));
        const Image image = ItemIcons::image(type);
        ASSERT_EQ(image.width, ItemIcons::SIZE);
        image.save_png((dir / (name_of(type) + ".png")).string());
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)
            ASSERT_EQ(image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2], 3 * 255);
        const int badge = count(outline(image));
        // Covered pixels are never marked outside, so the mask lies within the outline and the
        // difference cannot be negative.
        const int cut = badge - count(mask(image));
        EXPECT_GT(cut, badge / 8) << "the sign is a clear part of the badge";
        EXPECT_LT(cut, badge * 2 / 3) << "and leaves the badge's shape standing";
    }
}

TEST(ItemIcons, GoodAndBadItemsDifferInTheOutlineOfTheirBadgeAndEveryTypeInItsSign) {
    for (const PowerUpType a : ALL) {
        for (const PowerUpType b : ALL) {
            // Takes each unordered pair once and skips a type against itself.
            if (a >= b) continue;
            SCOPED_TRACE(name_of(a) + " " + name_of(b));
            const Image first = ItemIcons::image(a);
            const Image second = ItemIcons::image(b);
            const double outlines = overlap(outline(first), outline(second));
            if (is_trap(a) == is_trap(b)) {
                EXPECT_GT(outlines, 0.97) << "one badge for each side";
            } else {
                EXPECT_LT(outlines, 0.75) << "a circle against a triangle";
            }
            EXPECT_LT(overlap(mask(first), mask(second)), 0.85) << "each sign its own";
        }
    }
}
