#pragma once

#include <string>
#include <string_view>

// UTF-8 to code points. A byte sequence that is not well-formed UTF-8 becomes one
// U+FFFD for each maximal ill-formed part (the Unicode recommendation), so a broken
// string still shows where it broke and every valid character around it survives.
namespace utf8 {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Replaces the contents of `out`; its capacity is kept, so a reused buffer does not
// allocate once it is large enough.
void decode(std::string_view text, std::u32string& out);

}  // namespace utf8
