#pragma once

#include <memory>
#include <string>

#include "server/storage/SqlConnection.h"

typedef struct pg_conn PGconn;

// One libpq connection. Values travel as text with their types left to the server, so
// the statements are the same as SQLite's.
class PostgresConnection : public SqlConnection {
public:
    // Empty when the server cannot be reached; the reason goes to stdout, without the
    // URL, which may hold a password.
    static std::unique_ptr<PostgresConnection> open(const std::string& url);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    SqlResult run(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    bool broken() const override;

private:
    explicit PostgresConnection(PGconn* handle) : _handle(handle) {}

    PGconn* _handle;
};
