#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The binary glTF container: a 12-byte header, a JSON chunk, then at most one binary
// chunk. check() makes sure it holds together, and that its JSON is small and
// shallow enough for the parser, before any parser sees it: the parser recurses into
// every nested array and object, so a file of a few kilobytes could overflow the stack.
class GlbContainer {
public:
    static constexpr std::size_t HEADER_BYTES = 12;
    static constexpr std::size_t MAX_JSON_BYTES = 4u << 20;
    static constexpr int MAX_JSON_DEPTH = 64;
    // Arrays, objects and the values in them; a model of this game has a few thousand.
    static constexpr std::size_t MAX_JSON_ELEMENTS = 100'000;

    // Whether the first bytes are a glTF 2.0 header; `length` receives the total
    // length it states.
    static std::optional<std::string> check_header(const std::uint8_t* bytes, std::size_t size,
                                                   std::size_t* length = nullptr);
    // Why the file cannot be handed to the parser, or nothing when it can.
    static std::optional<std::string> check(const std::vector<std::uint8_t>& bytes);

private:
    static std::optional<std::string> _check_json(std::string_view json);
};
