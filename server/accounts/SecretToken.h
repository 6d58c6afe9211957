#pragma once

#include <string>
#include <string_view>

// Random 256-bit secrets (access, refresh and guest tokens) and the hashes under which
// the server keeps them. A token has 256 bits of entropy, so one SHA-256 is enough: a
// leaked table gives nobody a token.
class SecretToken {
public:
    static constexpr std::size_t BYTES = 32;

    // 64 lower-case hexadecimal digits from the system's secure random source.
    static std::string make();
    static std::string hash(std::string_view token);
    // A referral code: 8 letters and digits that cannot be mistaken for each other.
    static std::string make_referral_code();
};
