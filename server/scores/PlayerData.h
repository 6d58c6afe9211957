#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/http/Reply.h"

class Database;
class RequestBody;
class ServerClock;

// A player's data for one game: the high score, which only rises, the level, and a
// record of extra data that the game keeps there (its skin and purse, say), merged
// key by key and bounded in size.
class PlayerData {
public:
    static constexpr const char* GAME = "zarvel";
    static constexpr std::int64_t MAX_SCORE = 2147483647;
    static constexpr std::size_t MAX_EXTRA_BYTES = 8192;

    PlayerData(Database& database, const ServerClock& clock) : _database(database), _clock(clock) {}

    Reply save(std::int64_t user_id, RequestBody& body);
    Reply get(std::int64_t user_id, RequestBody& query);

    // The game named by a request; a reply when it is missing or not this server's.
    static std::optional<Reply> game_problem(RequestBody& fields, std::string& game);

private:
    Database& _database;
    const ServerClock& _clock;
};
