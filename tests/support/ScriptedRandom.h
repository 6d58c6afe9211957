#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A stand-in for Random that hands out a scripted sequence, so a test can force each
// draw of a rule. randf() and randf_range() take the next value as the uniform in
// [0, 1); randi_range() takes it as the integer itself. Running dry fails the test.
class ScriptedRandom {
public:
    ScriptedRandom(std::initializer_list<double> values) : _values(values) {}

    double randf() { return _next(); }
    double randf_range(double from, double to) { return from + (to - from) * _next(); }
    std::int64_t randi_range(std::int64_t from, std::int64_t to) {
        const auto value = static_cast<std::int64_t>(_next());
        EXPECT_GE(value, from);
        EXPECT_LE(value, to);
        return value;
    }

    std::size_t remaining() const { return _values.size() - _used; }

private:
    double _next() {
        if (_used < _values.size()) return _values[_used++];
        ADD_FAILURE() << "the script ran out of draws";
        return 0.0;
    }

    std::vector<double> _values;
    std::size_t _used = 0;
};
