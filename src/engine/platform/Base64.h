#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard base64 (RFC 4648, with padding), for binary data inside JSON texts.
class Base64 {
public:
    static std::string encode(std::string_view bytes);
    // Nothing for text that is not canonical base64: a letter outside the alphabet,
    // white space, missing or misplaced padding, or bits left over in the last group.
    static std::optional<std::string> decode(std::string_view text);
};
