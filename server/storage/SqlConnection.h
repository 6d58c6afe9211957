#pragma once

#include <string_view>
#include <vector>

#include "server/storage/SqlValue.h"

// One open connection to the database. Statements name their parameters $1, $2, ...
// and the values are always bound, never written into the text.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual SqlResult run(std::string_view sql, const std::vector<SqlValue>& parameters = {}) = 0;
    // A connection that lost its server is dropped by its pool, never reused.
    virtual bool broken() const { return false; }
};
