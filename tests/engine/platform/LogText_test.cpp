/*
 * Runs a table of strings through the log escaping and compares the exact result: control
 * characters and bytes that are not well-formed UTF-8 become \x and two hex digits, while other
 * text passes unchanged.
 */
#include "engine/platform/LogText.h"

#include <gtest/gtest.h>

TEST(LogText, EscapesControlCharactersAndMalformedBytesOnly) {
    const struct {
        const char* what;
        // A std::string can hold a NUL, given an explicit length: the 6 in that row covers a, tab,
        // b, NUL, c and DEL.
        std::string text;
        std::string logged;
    } cases[] = {
        {"Persian with a joiner and Latin digits", "بازیکن\u200C۱ 42", "بازیکن\u200C۱ 42"},
        {"a terminal title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"a forged line", "Nova\r\nHTTP Code: 200", "Nova\\x0d\\x0aHTTP Code: 200"},
        {"tab, NUL and DEL", std::string("a\tb\0c\x7f", 6), "a\\x09b\\x00c\\x7f"},
        {"the 8-bit CSI as UTF-8",
         "\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},
        {"no-break space after the C1 range", "\xc2\xa0", "\xc2\xa0"},
        {"a stray continuation byte",
         "a\x9b"
         "b",
         "a\\x9bb"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a sequence cut at the end", "ok\xe2\x82", "ok\\xe2\\x82"},
        {"a four-byte emoji", "\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LogText::escaped(c.text), c.logged);
    }
}
