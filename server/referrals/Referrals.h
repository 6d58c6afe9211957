#pragma once

#include <cstdint>

#include "server/http/Reply.h"

class Database;
class RequestBody;
class ServerClock;

// The referral endpoints: a player's own code, applying another's, and the list of
// players who applied one's code.
class Referrals {
public:
    Referrals(Database& database, const ServerClock& clock) : _database(database), _clock(clock) {}

    Reply my_code(std::int64_t user_id);
    Reply apply(std::int64_t user_id, RequestBody& body);
    Reply list(std::int64_t user_id);

private:
    Database& _database;
    const ServerClock& _clock;
};
