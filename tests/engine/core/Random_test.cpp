/*
 * Checks that a generator's state can be rebuilt from its seed and its number of draws. Two
 * generators are compared by their next raw values, and reading those moves both forward.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A mix of every kind of draw, the ranged integer with its rejection loop included.
void draw_a_mix(Random& random, int count) {
    for (int i = 0; i < count; ++i) {
        random.randf();
        random.randf_range(-3.0, 3.0);
        random.randi_range(0, 2);
        random.randi_range(0, (std::int64_t{1} << 62) + 1);  // rejects draws now and then
        random.next_u64();
    }
}

std::vector<std::uint64_t> next_values(Random& random, int count) {
    std::vector<std::uint64_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(random.next_u64());
    return values;
}

}  // namespace

TEST(Random, SeedAndDrawsBringTheSequenceBackToThatPoint) {
    Random original(20260707);
    draw_a_mix(original, 1000);
    const std::uint64_t seed = original.seed_value();
    const std::uint64_t draws = original.draws();
    // Five calls per round make at least 5000 draws, and rejected ones add to that. The count
    // therefore has to come from draws(), not from the number of calls.
    EXPECT_GE(draws, 5000u);

    Random restored(1);
    // The target has another seed and a used state, so restore() must replace both.
    restored.randf();
    restored.restore(seed, draws);
    EXPECT_EQ(restored.draws(), draws);
    EXPECT_EQ(next_values(restored, 100), next_values(original, 100));
}

TEST(Random, SeedingStartsTheCountAfresh) {
    Random random(5);
    draw_a_mix(random, 3);
    // Seeding drops the draws made under the old seed, so the sequence matches that of a new
    // generator.
    random.seed(9);
    EXPECT_EQ(random.seed_value(), 9u);
    EXPECT_EQ(random.draws(), 0u);
    Random fresh(9);
    EXPECT_EQ(next_values(random, 10), next_values(fresh, 10));
}
