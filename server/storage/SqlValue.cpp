/*
 * Reads a column as an integer or text whichever kind the database delivered, and builds failed
 * results. Nulls and columns past the end give defaults, not errors.
 */
#include "server/storage/SqlValue.h"

#include <charconv>

bool SqlRow::is_null(std::size_t column) const {
    return column >= values.size() || std::holds_alternative<std::monostate>(values[column]);
}

std::int64_t SqlRow::integer(std::size_t column) const {
    if (column >= values.size()) return 0;
    if (const auto* number = std::get_if<std::int64_t>(&values[column])) return *number;
    const auto* text = std::get_if<std::string>(&values[column]);
    if (!text) return 0;
    std::int64_t number = 0;
    // A failed parse leaves number at 0, as for "abc" or an overflow; parsing stops at the first
    // non-digit, so "12x" gives 12.
    std::from_chars(text->data(), text->data() + text->size(), number);
    return number;
}

std::string SqlRow::text(std::size_t column) const {
    if (column >= values.size()) return {};
    if (const auto* text = std::get_if<std::string>(&values[column])) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&values[column]))
        return std::to_string(*number);
    return {};
}

SqlResult SqlResult::failed(Error error, std::string message) {
    SqlResult result;
    result.error = error;
    result.message = std::move(message);
    return result;
}
