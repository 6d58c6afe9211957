/*
 * Checks a binary glTF file's framing and the size of its JSON without building anything from it.
 * check_header looks at the fixed header alone, so a reader can use it before loading the rest.
 * check then walks the chunks up to the stated length and passes the JSON text to _check_json.
 * Each function returns the fault as text, and no value means the check passed.
 */
#include "engine/assets/GlbContainer.h"

#include <cstring>

namespace {

constexpr std::uint32_t GLB_MAGIC = 0x46546C67;  // "glTF"
constexpr std::uint32_t CHUNK_JSON = 0x4E4F534A;
constexpr std::uint32_t CHUNK_BIN = 0x004E4942;
constexpr std::size_t CHUNK_HEADER = 8;

std::uint32_t read_u32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    // The copy works at any alignment; it takes the bytes in the machine's own order, which fits
    // the format's little-endian fields on little-endian hosts.
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

std::optional<std::string> GlbContainer::check_header(const std::uint8_t* bytes, std::size_t size,
                                                      std::size_t* length) {
    if (size < HEADER_BYTES) return "file too short for a glTF binary";
    if (read_u32(bytes) != GLB_MAGIC) return "not a glTF binary";
    if (read_u32(bytes + 4) != 2) return "glTF version is not 2";
    // The stated length is only passed on here, because the caller may hold no more than the
    // header; check compares it with the real size.
    if (length) *length = read_u32(bytes + 8);
    return std::nullopt;
}

std::optional<std::string> GlbContainer::check(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < HEADER_BYTES + CHUNK_HEADER) return "file too short for a glTF binary";
    std::size_t length = 0;
    if (auto fault = check_header(bytes.data(), bytes.size(), &length)) return fault;
    // Bytes beyond the stated length are tolerated and never looked at.
    if (length > bytes.size()) return "file is truncated";
    std::size_t at = HEADER_BYTES;
    std::optional<std::string_view> json;
    while (at + CHUNK_HEADER <= length) {
        const std::size_t chunk_length = read_u32(bytes.data() + at);
        const std::uint32_t chunk_type = read_u32(bytes.data() + at + 4);
        if (!json && chunk_type != CHUNK_JSON) return "first chunk is not JSON";
        // The loop condition guarantees that a chunk header fits, so this subtraction cannot wrap.
        // With length 100 and a chunk at 12, up to 80 bytes of content are allowed.
        if (chunk_length > length - at - CHUNK_HEADER) return "chunk runs past the file's end";
        if (json && chunk_type != CHUNK_BIN) return "unknown chunk";
        if (!json) {
            json = std::string_view(reinterpret_cast<const char*>(bytes.data()) + at + CHUNK_HEADER,
                                    chunk_length);
        }
        at += CHUNK_HEADER + chunk_length;
    }
    if (!json) return "no JSON chunk";
    return _check_json(*json);
}

// One pass over the text, outside strings: the nesting depth, and the count of
// arrays, objects and values (each opening bracket, and each comma, starts one).
std::optional<std::string> GlbContainer::_check_json(std::string_view json) {
    if (json.size() > MAX_JSON_BYTES) return "JSON chunk is larger than 4 MiB";
    int depth = 0;
    std::size_t elements = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : json) {
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets inside strings are not counted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                if (++depth > MAX_JSON_DEPTH) return "JSON nests deeper than 64 levels";
                // For [1,2,3] the bracket counts one and the two commas one each, three in all.
                ++elements;
                break;
            case ']':
            case '}':
                --depth;
                break;
            case ',':
                ++elements;
                break;
            default:
                break;
        }
        if (elements > MAX_JSON_ELEMENTS) return "JSON holds more than 100000 elements";
    }
    return std::nullopt;
}
