#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a player name may be: 3 to 24 letters, digits and underscores, Latin or
// Persian, with a zero-width non-joiner allowed between two letters. Names are unique
// by their key, which ignores case and folds the look-alike Arabic letters and digits
// into the Persian ones.
class NameRules {
public:
    static constexpr std::size_t MIN_LENGTH = 3;
    static constexpr std::size_t MAX_LENGTH = 24;

    // Why the name is refused, in a sentence; nothing when it is fine.
    static std::optional<std::string> problem(std::string_view name);
    // The unique key of a name that passed `problem`.
    static std::string key(std::string_view name);
    // The name cut short where needed so that "_" and the suffix still fit.
    static std::string with_suffix(std::string_view name, std::string_view suffix);
};
