/*
 * Frames work in a transaction and returns true only once COMMIT has succeeded.
 */
#include "server/storage/Database.h"

#include <cstdio>

bool Database::_transaction(SqlConnection& connection, const char* begin, const Work& work) {
    const SqlResult started = connection.run(begin);
    if (!started.ok()) {
        std::printf("Database: cannot begin a transaction: %s\n", started.message.c_str());
        return false;
    }
    if (!work(connection)) {
        connection.run("ROLLBACK");
        return false;
    }
    const SqlResult committed = connection.run("COMMIT");
    if (committed.ok()) return true;
    std::printf("Database: commit failed: %s\n", committed.message.c_str());
    // A failed COMMIT can leave the transaction open, as a busy SQLite does, and the connection's
    // next BEGIN would then fail.
    connection.run("ROLLBACK");
    return false;
}
