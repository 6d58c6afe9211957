/*
 * Checks Base64 in both directions against known texts, over the full range of byte values, and
 * against texts that a strict decoder must refuse. A refusal is a result that tests false, kept
 * apart from decoded bytes.
 */
#include "engine/platform/Base64.h"

#include <gtest/gtest.h>

#include <string>

TEST(Base64, EncodesTheKnownVectorsAndDecodesThemBack) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // The last case needs its explicit length of 3, since its first byte is zero and would end a
    // plain C string.
    const Case cases[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64::encode(c.bytes), c.text);
        EXPECT_EQ(Base64::decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, EveryByteValueComesBackWhole) {
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    // Lengths 256 down to 252 leave remainders 1, 0, 2, 1, 0 when divided by 3, so the endings
    // with two, one and no padding signs are covered.
    for (std::size_t length = 0; length <= 4; ++length) {
        const std::string part = bytes.substr(0, bytes.size() - length);
        EXPECT_EQ(Base64::decode(Base64::encode(part)), part);
    }
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
    // Zh== has the right length and padding, but h is 33, binary 100001, and its low four bits
    // must be zero when only one byte is encoded.
    for (const char* text : {"Zg", "Zg=", "Zm9v\n", "Zm 9", "Zm9*", "Z===", "=Zm9", "Zg==Zm9v",
                             "Zh==", "Zm9=", "Zm=v"}) {
        EXPECT_FALSE(Base64::decode(text)) << text;
    }
}
