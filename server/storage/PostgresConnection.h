#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "server/storage/SqlConnection.h"

typedef struct pg_conn PGconn;

// One libpq connection. Values travel as text with their types left to the server, so
// the statements are the same as SQLite's. Each text is prepared once per connection
// and run by name afterwards, so PostgreSQL parses and plans it only once.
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

    // The name of the statement prepared for this text, preparing it on first use; empty
    // when PostgreSQL refused it (the error is then the statement's own).
    std::string _prepared(const std::string& sql, int parameter_count, std::string& error);

    PGconn* _handle;
    std::unordered_map<std::string, std::string> _statements;  // text -> name
};
