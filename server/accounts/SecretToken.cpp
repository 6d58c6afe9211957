/*
 * Makes random tokens and codes from libsodium's generator, and the digests under which tokens are
 * looked up.
 */
#include "server/accounts/SecretToken.h"

#include <sodium.h>

#include <array>

#include "engine/platform/Sha256.h"

std::string SecretToken::make() {
    std::array<unsigned char, BYTES> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // sodium_bin2hex also writes a closing zero, hence 65 characters, the last of which is dropped
    // below.
    std::string hex(BYTES * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    sodium_memzero(bytes.data(), bytes.size());
    return hex;
}

std::string SecretToken::hash(std::string_view token) {
    return Sha256::hex_digest(token);
}

std::string SecretToken::make_referral_code() {
    // No 0/O, 1/I/L: a code is read aloud and typed by hand.
    static constexpr char ALPHABET[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    // The alphabet has 31 characters; subtracting 1 from its size leaves out the closing zero.
    std::string code(8, ' ');
    for (char& letter : code)
        letter = ALPHABET[randombytes_uniform(sizeof ALPHABET - 1)];
    return code;
}
