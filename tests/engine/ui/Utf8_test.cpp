/*
 * Runs the decoder over a table of byte strings, one test per entry, and compares the code points
 * with those listed, where each broken part appears as the replacement character.
 */
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace {

struct Case : NamedCase<Case> {
    std::string bytes;
    std::u32string code_points;
};

constexpr char32_t BAD = utf8::REPLACEMENT;

class Utf8Decode : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8Decode, KeepsValidCharactersAndReplacesEachBrokenPart) {
    // Starts filled to show that decoding replaces the old contents rather than adding to them.
    std::u32string decoded = U"left over from before";
    utf8::decode(GetParam().bytes, decoded);
    EXPECT_EQ(decoded, GetParam().code_points);
}

// E0 80 can begin no character, so each of its bytes is replaced singly, while E2 80 can and
// counts as one. The letter after an escape is z because a hex digit would be read into the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Decode,
    ::testing::Values(
        Case{"Empty", "", U""},
        Case{"PersianWithZeroWidthNonJoiner",
             "\xD8\xB3\xDA\xA9\xD9\x87\xE2\x80\x8C\xD9\x87\xD8\xA7",
             U"\u0633\u06A9\u0647\u200C\u0647\u0627"},
        Case{"FourByteCharacter", "a\xF0\x9F\x9A\x80z", U"a\U0001F680z"},
        Case{"StrayContinuationByte", "a\x80z", {U'a', BAD, U'z'}},
        Case{"ByteThatNeverStartsACharacter", "a\xFFz", {U'a', BAD, U'z'}},
        Case{"OverlongSlash", "\xC0\xAF", {BAD, BAD}},
        Case{"OverlongThreeBytes", "\xE0\x80\xAF", {BAD, BAD, BAD}},
        Case{"Surrogate", "\xED\xA0\x80", {BAD, BAD, BAD}},
        Case{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", {BAD, BAD, BAD, BAD}},
        // A sequence cut short is one replacement; the byte that cut it starts afresh.
        Case{"TruncatedBeforeALetter", "\xE2\x80z", {BAD, U'z'}},
        Case{"TruncatedAtTheEnd", "ok\xF0\x9F\x9A", {U'o', U'k', BAD}},
        Case{"TruncatedBeforeAnotherCharacter", "\xD8\xD8\xB3", {BAD, U'\u0633'}}),
    CaseName());

}  // namespace
