#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/storage/SqlConnection.h"

// The storage behind the server: a pool of connections to SQLite or PostgreSQL. Work
// runs inside one transaction; its statements are the same text on both databases.
class Database {
public:
    enum class Kind { SQLITE, POSTGRESQL };

    // Returns true to keep what it did, false to undo it.
    using Work = std::function<bool(SqlConnection&)>;

    virtual ~Database() = default;

    virtual Kind kind() const = 0;

    // A transaction that changes nothing. False when the work returned false or the
    // database failed.
    virtual bool read(const Work& work) = 0;
    // A transaction that changes data; when it returns true the change is on disk.
    virtual bool write(const Work& work) = 0;

    // Applies the schema's migrations that this database has not seen yet, one process
    // at a time. False, with the reason on stdout, when one fails.
    virtual bool migrate() = 0;

protected:
    // Runs `work` between `begin` and COMMIT, or ROLLBACK when it returns false or a
    // statement of the frame fails.
    static bool _transaction(SqlConnection& connection, const char* begin, const Work& work);
};
