#include "engine/ui/Utf8.h"

#include <cstdint>

namespace utf8 {

namespace {

bool in(std::uint8_t byte, std::uint8_t low, std::uint8_t high) {
    return byte >= low && byte <= high;
}

}  // namespace

void decode(std::string_view text, std::u32string& out) {
    out.clear();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must fall in; the
        // narrower ranges rule out overlong forms, surrogates and code points past
        // U+10FFFF.
        int length = 0;
        std::uint8_t second_low = 0x80, second_high = 0xBF;
        char32_t value = 0;
        if (in(lead, 0xC2, 0xDF)) {
            length = 2;
            value = lead & 0x1F;
        } else if (in(lead, 0xE0, 0xEF)) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0) second_low = 0xA0;
            if (lead == 0xED) second_high = 0x9F;
        } else if (in(lead, 0xF0, 0xF4)) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0) second_low = 0x90;
            if (lead == 0xF4) second_high = 0x8F;
        } else {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++next) {
            const std::uint8_t low = k == 1 ? second_low : 0x80;
            const std::uint8_t high = k == 1 ? second_high : 0xBF;
            if (next >= size || !in(bytes[next], low, high)) {
                complete = false;
                break;
            }
            value = (value << 6) | (bytes[next] & 0x3F);
        }
        // An incomplete sequence is replaced up to the byte that broke it, which starts
        // afresh.
        out.push_back(complete ? value : REPLACEMENT);
        i = next;
    }
}

}  // namespace utf8
