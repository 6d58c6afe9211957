/*
 * Checks player names and derives keys and suffixed names from them, working on code points rather
 * than bytes. The public functions decode the UTF-8 first, and the two that return a name encode
 * it back one point at a time. Length limits therefore count characters: a Persian letter of two
 * bytes counts once. Bytes that cannot be decoded are a stated problem in the check, but count as
 * an empty name in the other two.
 */
#include "server/accounts/NameRules.h"

#include <algorithm>
#include <vector>

namespace {
constexpr char32_t ZWNJ = 0x200C;

// Code points, or nothing when the bytes are not UTF-8 as the standard allows it.
std::optional<std::vector<char32_t>> decode(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte's top bits give the length. 0 marks a stray continuation byte or a lead
        // that UTF-8 does not have, and is refused before another byte is read.
        const std::size_t length = lead < 0x80         ? 1
                                   : lead >> 5 == 0x6  ? 2
                                   : lead >> 4 == 0xE  ? 3
                                   : lead >> 3 == 0x1E ? 4
                                                       : 0;
        if (length == 0 || at + length > text.size()) return std::nullopt;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F and 0x07 for lengths 2, 3
        // and 4.
        char32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t next = 1; next < length; ++next) {
            const auto part = static_cast<unsigned char>(text[at + next]);
            if (part >> 6 != 0x2) return std::nullopt;
            point = (point << 6) | (part & 0x3F);
        }
        // The least point each length may carry, indexed by length. A longer form than needed is
        // refused, so a character has one spelling: C0 80 decodes to 0, below 0x80.
        static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < SMALLEST[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return std::nullopt;
        points.push_back(point);
        at += length;
    }
    return points;
}

// The reverse of decode for one point. For example, 0x06CC takes two bytes: 0xC0 | 0x1B is DB, and
// 0x80 | 0x0C is 8C.
void encode(char32_t point, std::string& out) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool is_latin(char32_t point) {
    return (point >= 'a' && point <= 'z') || (point >= 'A' && point <= 'Z');
}

bool is_persian_letter(char32_t point) {
    // Hamza to ghain and feh to yeh of the Arabic block, then the four letters Persian
    // adds (peh, tcheh, jeh, gaf), keheh, heh with yeh above and Farsi yeh.
    return (point >= 0x0621 && point <= 0x063A) || (point >= 0x0641 && point <= 0x064A) ||
           point == 0x067E || point == 0x0686 || point == 0x0698 || point == 0x06A9 ||
           point == 0x06AF || point == 0x06C0 || point == 0x06CC;
}

bool is_digit(char32_t point) {
    return (point >= '0' && point <= '9') || (point >= 0x06F0 && point <= 0x06F9) ||
           (point >= 0x0660 && point <= 0x0669);
}

bool is_letter(char32_t point) {
    return is_latin(point) || is_persian_letter(point);
}

// Persian and Arabic digits both become ASCII ones: 0x06F5 and 0x0665 each give '5'. Points
// without a rule pass unchanged.
char32_t folded(char32_t point) {
    if (point >= 'A' && point <= 'Z') return point - 'A' + 'a';
    if (point >= 0x06F0 && point <= 0x06F9) return point - 0x06F0 + '0';
    if (point >= 0x0660 && point <= 0x0669) return point - 0x0660 + '0';
    if (point == 0x064A || point == 0x0649) return 0x06CC;  // Arabic yeh, alef maksura
    if (point == 0x0643) return 0x06A9;                     // Arabic kaf
    return point;
}
}  // namespace

std::optional<std::string> NameRules::problem(std::string_view name) {
    const auto points = decode(name);
    if (!points) return "the name is not valid UTF-8 text";
    if (points->size() < MIN_LENGTH || points->size() > MAX_LENGTH)
        return "a name has 3 to 24 characters";
    for (std::size_t at = 0; at < points->size(); ++at) {
        const char32_t point = (*points)[at];
        if (point == ZWNJ) {
            // The position tests come first, so neither neighbour is read outside the vector. Two
            // joiners in a row fail, as each has a neighbour that is no letter.
            const bool between_letters = at > 0 && at + 1 < points->size() &&
                                         is_letter((*points)[at - 1]) &&
                                         is_letter((*points)[at + 1]);
            if (!between_letters) return "a zero-width non-joiner may only stand between letters";
            continue;
        }
        if (!is_letter(point) && !is_digit(point) && point != '_')
            return "a name holds only letters, digits and underscores";
    }
    return std::nullopt;
}

std::string NameRules::key(std::string_view name) {
    std::string key;
    for (const char32_t point : decode(name).value_or(std::vector<char32_t>{}))
        encode(folded(point), key);
    return key;
}

std::string NameRules::with_suffix(std::string_view name, std::string_view suffix) {
    const auto points = decode(name).value_or(std::vector<char32_t>{});
    // One place goes to the underscore, and the suffix counts for at most 23 so that the unsigned
    // subtraction cannot wrap. A suffix of 4 leaves 19, and 19 + 1 + 4 is 24. The suffix is
    // measured in bytes, which for ASCII equals characters.
    const std::size_t room = MAX_LENGTH - 1 - std::min(suffix.size(), MAX_LENGTH - 1);
    std::string shortened;
    for (std::size_t at = 0; at < points.size() && at < room; ++at)
        encode(points[at], shortened);
    return shortened + "_" + std::string(suffix);
}
