#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/storage/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

// One SQLite connection in WAL mode with synchronous FULL, so a committed transaction
// survives a crash of the process or the machine. Statements are prepared once.
class SqliteConnection : public SqlConnection {
public:
    // Empty when the file cannot be opened; the reason goes to stdout.
    static std::unique_ptr<SqliteConnection> open(const std::filesystem::path& file);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlResult run(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;

private:
    explicit SqliteConnection(sqlite3* handle) : _handle(handle) {}
    sqlite3_stmt* _prepare(std::string_view sql);

    sqlite3* _handle;
    std::unordered_map<std::string, sqlite3_stmt*> _statements;
};
