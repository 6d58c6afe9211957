/*
 * Hashes a byte string in one pass through an OpenSSL digest context and spells the result as hex
 * digits.
 */
#include "engine/platform/Sha256.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

std::string Sha256::hex_digest(std::string_view bytes) {
    // The deleter frees the context on every return path below.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context) return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // The chain stops at the first step that fails.
    if (EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        return {};
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    // Bounded by the reported length, 32 bytes for SHA-256, because the buffer has room for larger
    // digests.
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(DIGITS[digest[i] >> 4]);
        hex.push_back(DIGITS[digest[i] & 0x0f]);
    }
    return hex;
}
