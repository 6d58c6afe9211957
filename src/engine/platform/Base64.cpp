/*
 * Converts between bytes and base64 text, three bytes to four digits, by packing each group into
 * the low 24 bits of an integer. Decoding uses a reverse table built from the same alphabet at
 * compile time, so the two directions cannot disagree.
 */
#include "engine/platform/Base64.h"

#include <array>
#include <cstdint>

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t NOT_A_DIGIT = 0xFF;

constexpr std::array<std::uint8_t, 256> digit_values() {
    std::array<std::uint8_t, 256> values{};
    for (auto& value : values)
        value = NOT_A_DIGIT;
    for (std::uint8_t digit = 0; digit < 64; ++digit)
        values[static_cast<unsigned char>(ALPHABET[digit])] = digit;
    return values;
}
constexpr auto DIGIT_VALUES = digit_values();
}  // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        // Absent bytes stay zero. "M" is 0x4D, so the group is 0x4D0000, its first two digits are
        // 19 and 16, and the text is "TQ==".
        std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
        if (left > 1) group |= static_cast<std::uint8_t>(bytes[at + 1]) << 8;
        if (left > 2) group |= static_cast<std::uint8_t>(bytes[at + 2]);
        text += ALPHABET[(group >> 18) & 63];
        text += ALPHABET[(group >> 12) & 63];
        text += left > 1 ? ALPHABET[(group >> 6) & 63] : '=';
        text += left > 2 ? ALPHABET[group & 63] : '=';
    }
    return text;
}

// Empty text gives an empty string, not a failure. "TQ==" yields group 0x4D0000 and "M", while
// "TR==" yields 0x4D1000 and is refused for its leftover bits.
std::optional<std::string> Base64::decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        // Padding is counted only in the last group. Any other '=' reaches the table lookup and
        // fails there as a non-digit.
        const int padding = !last ? 0 : text[at + 3] != '=' ? 0 : text[at + 2] != '=' ? 1 : 2;
        std::uint32_t group = 0;
        for (int index = 0; index < 4 - padding; ++index) {
            const std::uint8_t digit = DIGIT_VALUES[static_cast<unsigned char>(text[at + index])];
            if (digit == NOT_A_DIGIT) return std::nullopt;
            group |= std::uint32_t{digit} << (18 - 6 * index);
        }
        // The bits below the last byte must be zero, so each text has one decoding.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return std::nullopt;
        bytes += static_cast<char>(group >> 16);
        if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}
