#pragma once

#include "server/storage/Database.h"

// The schema, as numbered steps. A database records the steps it has taken in
// schema_migrations; a step is never changed once released, only followed by another.
class Migrations {
public:
    // Takes every step the database has not taken, inside the caller's transaction,
    // which must hold the database's write lock.
    static bool apply(SqlConnection& connection, Database::Kind kind);
    // The newest step's number.
    static int latest_version();
};
