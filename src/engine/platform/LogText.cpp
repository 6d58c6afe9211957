/*
 * Walks the input from the front, taking one ASCII byte or one UTF-8 sequence per step, and either
 * copies it or writes it as escapes. sequence_length decides whether the bytes at the front
 * decode, and is_c1_control picks out control characters among those that do. Each step removes at
 * least one byte, so the loop ends for any input.
 */
#include "engine/platform/LogText.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t sequence_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    // Leads C0, C1 and F5 to FF never start a well-formed sequence.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // A sequence cut off by the end of the text counts as malformed, which also keeps the reads
    // below in bounds.
    if (length == 0 || text.size() < length) return 0;
    // Keeps the lead's payload bits: for E2 82 AC the mask is 0x0F, the start value 2 and the
    // result 0x20AC.
    std::uint32_t code = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    constexpr std::uint32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // Rejects overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes must reach.
    if (code < SHORTEST[length] || code > 0x10FFFF || surrogate) return 0;
    return length;
}

bool is_c1_control(std::string_view sequence) {
    // U+0080 to U+009F are encoded as C2 80 to C2 9F.
    return sequence.size() == 2 && static_cast<std::uint8_t>(sequence[0]) == 0xC2 &&
           static_cast<std::uint8_t>(sequence[1]) < 0xA0;
}

void append_escaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        // Four characters and the terminating null.
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<std::uint8_t>(c));
        out += escape;
    }
}

}  // namespace

std::string LogText::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<std::uint8_t>(text.front());
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F) {
                append_escaped(out, text.substr(0, 1));
            } else {
                out += text.front();
            }
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = sequence_length(text);
        // A malformed start gives up a single byte, so a valid character right after it survives.
        const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
        if (length == 0 || is_c1_control(sequence)) {
            append_escaped(out, sequence);
        } else {
            out += sequence;
        }
        text.remove_prefix(sequence.size());
    }
    return out;
}
