#pragma once

#include <cstdint>
#include <random>

// A pseudo-random generator whose sequence is fixed by the C++ standard
// (mt19937_64, with the conversions below written out rather than left to the
// library's distributions), so a seed gives the same numbers on every build.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) : _engine(seed), _seed(seed) {}

    void seed(std::uint64_t seed) {
        _engine.seed(seed);
        _seed = seed;
        _draws = 0;
    }
    // The seed last given and the draws made since: together they name the state, so
    // that restore() brings the sequence back to that point.
    std::uint64_t seed_value() const { return _seed; }
    std::uint64_t draws() const { return _draws; }
    void restore(std::uint64_t seed, std::uint64_t draws) {
        this->seed(seed);
        _engine.discard(draws);
        _draws = draws;
    }

    // Uniform in [0, 1), with 53 random bits.
    double randf() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }

    // Uniform in [from, to).
    double randf_range(double from, double to) { return from + (to - from) * randf(); }

    // Uniform in the inclusive range [from, to]; from > to gives from.
    std::int64_t randi_range(std::int64_t from, std::int64_t to);

    std::uint64_t next_u64() {
        ++_draws;
        return _engine();
    }

    // A seed for the generator of a fixed stream: from the wall clock, or, once the
    // program was started with --seed N, N's own seed for that stream. A stream's
    // numbers never depend on which generators were made before it.
    static std::uint64_t clock_seed(std::uint64_t stream);
    static void set_seed_override(std::uint64_t seed);

private:
    std::mt19937_64 _engine;
    std::uint64_t _seed;
    std::uint64_t _draws = 0;
};
