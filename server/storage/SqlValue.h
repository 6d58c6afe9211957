#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A value passed to or read from a statement. Both databases see the same three kinds,
// so the same statement text and the same reading code serve both.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;

struct SqlRow {
    std::vector<SqlValue> values;

    bool is_null(std::size_t column) const;
    // An integer column; text that holds a decimal integer reads as one (PostgreSQL
    // hands every value over as text). 0 for null.
    std::int64_t integer(std::size_t column) const;
    std::string text(std::size_t column) const;
};

struct SqlResult {
    enum class Error {
        NONE,
        UNIQUE_VIOLATION,  // a row broke a unique index
        FAILED,            // anything else
    };

    Error error = Error::NONE;
    std::string message;  // the database's own words, for the server log only
    std::vector<SqlRow> rows;

    bool ok() const { return error == Error::NONE; }
    static SqlResult failed(Error error, std::string message);
};
