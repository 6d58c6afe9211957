/*
 * Runs SQL on one SQLite handle and returns rows or an error in the same form as the PostgreSQL
 * connection. Each run fetches a compiled statement from the cache or prepares it, binds the
 * parameters, steps through the rows and resets the statement for its next use. The cached
 * statements belong to the handle and are finalized before it closes.
 */
#include "server/storage/SqliteConnection.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <string>

namespace {
// Another process holding the write lock (a backup, the sqlite3 shell) is waited for.
constexpr int BUSY_TIMEOUT_MS = 5000;

// SQLITE_TRANSIENT makes SQLite copy the text, so the value need not outlive the call. SQLite
// counts parameter indexes from 1.
bool bind(sqlite3_stmt* statement, int index, const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return sqlite3_bind_int64(statement, index, *number) == SQLITE_OK;
    if (const auto* text = std::get_if<std::string>(&value))
        return sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    return sqlite3_bind_null(statement, index) == SQLITE_OK;
}

// Parameters are named $1, $2, ...; SQLite numbers them by first appearance, so each
// is looked up by its name.
bool bind_all(sqlite3_stmt* statement, const std::vector<SqlValue>& parameters) {
    // Counts distinct parameters: a $1 used twice is bound once. If $2 appears first in the text,
    // index 1 has the name "$2", position becomes 2 and parameters[1] is bound. Surplus values are
    // ignored.
    const int count = sqlite3_bind_parameter_count(statement);
    for (int index = 1; index <= count; ++index) {
        const char* name = sqlite3_bind_parameter_name(statement, index);
        if (!name || name[0] != '$') return false;
        std::size_t position = 0;
        const std::string_view digits(name + 1);
        std::from_chars(digits.data(), digits.data() + digits.size(), position);
        // Position stays 0 when no number follows the $, and this check also keeps position - 1
        // from wrapping around.
        if (position == 0 || position > parameters.size()) return false;
        if (!bind(statement, index, parameters[position - 1])) return false;
    }
    return true;
}

SqlValue column_value(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
        case SQLITE_NULL:
            return std::monostate{};
        default: {
            // The text call comes first because it may convert the value, a REAL for example, and
            // the byte count must be that of the converted text.
            const auto* text = sqlite3_column_text(statement, column);
            const int size = sqlite3_column_bytes(statement, column);
            return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        }
    }
}
}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::filesystem::path& file) {
    sqlite3* handle = nullptr;
    // NOMUTEX drops SQLite's own lock on the connection, so two threads must never use it at the
    // same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        std::printf("Cannot open the database %s: %s\n", file.c_str(),
                    handle ? sqlite3_errmsg(handle) : "out of memory");
        // SQLite usually hands back a handle even when opening fails; it holds the error message
        // and still has to be closed. Closing null does nothing.
        sqlite3_close(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, BUSY_TIMEOUT_MS);
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(handle));
    // Foreign key checks and the synchronous level are settings of the connection, not of the
    // file, so they are set on each open. On failure the unique_ptr closes the handle.
    for (const char* pragma :
         {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL", "PRAGMA foreign_keys = ON"}) {
        const SqlResult result = connection->run(pragma);
        if (!result.ok()) {
            std::printf("Cannot set up the database %s: %s\n", file.c_str(),
                        result.message.c_str());
            return nullptr;
        }
    }
    return connection;
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses to close a handle that still has unfinalized statements.
    for (auto& [sql, statement] : _statements)
        sqlite3_finalize(statement);
    sqlite3_close(_handle);
}

sqlite3_stmt* SqliteConnection::_prepare(std::string_view sql) {
    const std::string key(sql);
    if (const auto found = _statements.find(key); found != _statements.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_handle, key.c_str(), static_cast<int>(key.size()), &statement,
                           nullptr) != SQLITE_OK)
        return nullptr;
    _statements.emplace(key, statement);
    return statement;
}

SqlResult SqliteConnection::run(std::string_view sql, const std::vector<SqlValue>& parameters) {
    sqlite3_stmt* statement = _prepare(sql);
    if (!statement) return SqlResult::failed(SqlResult::Error::FAILED, sqlite3_errmsg(_handle));
    if (!bind_all(statement, parameters)) {
        // Some parameters may have been bound before the mismatch; they must not linger in the
        // cached statement.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return SqlResult::failed(SqlResult::Error::FAILED, "statement parameters do not match");
    }
    SqlResult result;
    int status = SQLITE_OK;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        SqlRow row;
        const int columns = sqlite3_column_count(statement);
        row.values.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column)
            row.values.push_back(column_value(statement, column));
        result.rows.push_back(std::move(row));
    }
    if (status != SQLITE_DONE) {
        // The plain result code says only that some constraint failed; the extended one tells a
        // duplicate key from, say, a foreign key or NOT NULL failure.
        const bool unique = sqlite3_extended_errcode(_handle) == SQLITE_CONSTRAINT_UNIQUE ||
                            sqlite3_extended_errcode(_handle) == SQLITE_CONSTRAINT_PRIMARYKEY;
        // Replaces the whole result, so rows read before the error are dropped.
        result = SqlResult::failed(
            unique ? SqlResult::Error::UNIQUE_VIOLATION : SqlResult::Error::FAILED,
            sqlite3_errmsg(_handle));
    }
    // Comes after the error is read, since a reset can change it. Without the reset the next bind
    // on this cached statement would fail, and a reset alone keeps the old bindings.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result;
}
