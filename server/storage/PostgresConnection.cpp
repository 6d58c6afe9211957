/*
 * Runs SQL on a PostgreSQL server through libpq and turns each answer into plain rows or an error.
 * Opening yields an object that owns the libpq handle until its destructor. Each run turns the
 * values into text pointers, gets a prepared statement's name from the cache (preparing it on a
 * miss), executes it by name and copies the answer out before freeing it. The handle and the cache
 * belong together, since prepared statements exist only within their own session.
 */
#include "server/storage/PostgresConnection.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>

namespace {
// SQLSTATE of a unique index broken.
constexpr const char* UNIQUE_VIOLATION = "23505";
}  // namespace

std::unique_ptr<PostgresConnection> PostgresConnection::open(const std::string& url) {
    PGconn* handle = PQconnectdb(url.c_str());
    if (!handle || PQstatus(handle) != CONNECTION_OK) {
        std::printf("Cannot connect to PostgreSQL: %s", handle ? PQerrorMessage(handle) : "\n");
        // A failed connect still returns a handle that must be freed, and its error text lives in
        // it, so the message is printed first. PQfinish accepts null.
        PQfinish(handle);
        return nullptr;
    }
    std::unique_ptr<PostgresConnection> connection(new PostgresConnection(handle));
    // Notices (IF NOT EXISTS skipped, say) are not errors.
    PQsetNoticeProcessor(
        handle, [](void*, const char*) {}, nullptr);
    return connection;
}

PostgresConnection::~PostgresConnection() {
    PQfinish(_handle);
}

bool PostgresConnection::broken() const {
    return PQstatus(_handle) != CONNECTION_OK;
}

SqlResult PostgresConnection::run(std::string_view sql, const std::vector<SqlValue>& parameters) {
    // Sized once and never grown: the pointers in values point into these strings, and a
    // reallocation would leave them dangling. A null parameter keeps its nullptr, which libpq
    // sends as SQL NULL.
    std::vector<std::string> texts(parameters.size());
    std::vector<const char*> values(parameters.size(), nullptr);
    for (std::size_t index = 0; index < parameters.size(); ++index) {
        if (const auto* number = std::get_if<std::int64_t>(&parameters[index])) {
            texts[index] = std::to_string(*number);
            values[index] = texts[index].c_str();
        } else if (const auto* text = std::get_if<std::string>(&parameters[index])) {
            values[index] = text->c_str();
        }
    }
    const std::string statement(sql);
    std::string error;
    const std::string name = _prepared(statement, static_cast<int>(values.size()), error);
    if (name.empty()) return SqlResult::failed(SqlResult::Error::FAILED, error);
    PGresult* answer = PQexecPrepared(_handle, name.c_str(), static_cast<int>(values.size()),
                                      values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(answer);
    SqlResult result;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Null when the error carries no SQLSTATE, as when the connection is lost, hence the check
        // before strcmp.
        const char* state = PQresultErrorField(answer, PG_DIAG_SQLSTATE);
        const bool unique = state && std::strcmp(state, UNIQUE_VIOLATION) == 0;
        result = SqlResult::failed(
            unique ? SqlResult::Error::UNIQUE_VIOLATION : SqlResult::Error::FAILED,
            answer ? PQresultErrorMessage(answer) : PQerrorMessage(_handle));
        // Only now, since the state and the message are read from the answer; failed() has its own
        // copy.
        PQclear(answer);
        return result;
    }
    const int rows = PQntuples(answer);
    const int columns = PQnfields(answer);
    result.rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        SqlRow values_of_row;
        values_of_row.values.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            if (PQgetisnull(answer, row, column)) {
                values_of_row.values.emplace_back(std::monostate{});
            } else {
                // Built from the reported length and copied, as the buffer goes away with PQclear.
                values_of_row.values.emplace_back(
                    std::string(PQgetvalue(answer, row, column),
                                static_cast<std::size_t>(PQgetlength(answer, row, column))));
            }
        }
        result.rows.push_back(std::move(values_of_row));
    }
    PQclear(answer);
    return result;
}

std::string PostgresConnection::_prepared(const std::string& sql, int parameter_count,
                                          std::string& error) {
    if (const auto found = _statements.find(sql); found != _statements.end()) return found->second;
    // Entries are never removed and a refused statement is not added, so the size is always an
    // unused number: s0, s1, s2.
    const std::string name = "s" + std::to_string(_statements.size());
    PGresult* answer = PQprepare(_handle, name.c_str(), sql.c_str(), parameter_count, nullptr);
    const bool prepared = PQresultStatus(answer) == PGRES_COMMAND_OK;
    if (!prepared) error = answer ? PQresultErrorMessage(answer) : PQerrorMessage(_handle);
    PQclear(answer);
    if (!prepared) return {};
    _statements.emplace(sql, name);
    return name;
}
