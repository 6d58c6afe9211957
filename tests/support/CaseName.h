#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// A case of a parameterised test that carries its own name, so that the test list and
// the failure messages read "Heights/FallCheck.EndsTheRunOnlyBelowMinusEight/JustBelow"
// rather than the bytes of the case:
//     struct FallCase : NamedCase<FallCase> { float height; bool dies; };
//     INSTANTIATE_TEST_SUITE_P(Heights, FallCheck,
//                              ::testing::Values(FallCase{"JustBelow", -8.001f, true}),
//                              CaseName());
template <typename Case>
struct NamedCase {
    const char* name;
    friend void PrintTo(const Case& named, std::ostream* out) { *out << named.name; }
};

// The name generator: each case is named after its `name`.
struct CaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return info.param.name;
    }
};
