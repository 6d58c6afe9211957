/*
 * Compares hexadecimal SHA-256 digests with known ones for empty, plain and binary input; the
 * explicit length 3 keeps the NUL inside the last string.
 */
#include "engine/platform/Sha256.h"

#include <gtest/gtest.h>

TEST(Sha256, MatchesKnownDigests) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string("a\0b", 3),
         "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sha256::hex_digest(c.input), c.digest) << c.input;
}
