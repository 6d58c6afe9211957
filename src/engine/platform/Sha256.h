#pragma once

#include <string>
#include <string_view>

// SHA-256 through OpenSSL's EVP interface.
class Sha256 {
public:
    // Lower-case hexadecimal digest of the bytes; empty only if OpenSSL fails.
    static std::string hex_digest(std::string_view bytes);
};
