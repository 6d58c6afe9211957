#pragma once

#include <cstdint>

#include "server/http/Reply.h"

class Database;
class RequestBody;

// The public leaderboard of a game, page by page, and a player's own place on it.
class Leaderboard {
public:
    static constexpr std::int64_t MAX_LIMIT = 100;
    static constexpr std::int64_t DEFAULT_LIMIT = 20;

    explicit Leaderboard(Database& database) : _database(database) {}

    Reply page(RequestBody& query);
    Reply rank(std::int64_t user_id, RequestBody& query);

private:
    Database& _database;
};
