#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "server/http/Reply.h"
#include "server/replays/ReplayChecker.h"

class Database;
class RequestBody;
class ServerClock;

// The replay of a player's high score, uploaded after the run: checked by the game's
// own simulation, it marks the score verified when the run plays out as recorded,
// scores what the player claims, and comes from a build the server knows (its own).
class ReplayUploads {
public:
    static constexpr std::size_t MAX_REPLAY_BYTES = 768 * 1024;
    static constexpr std::size_t MAX_REPLAY_TEXT = MAX_REPLAY_BYTES / 3 * 4;
    // The replay's base64 and the few other fields.
    static constexpr std::size_t MAX_BODY_BYTES = MAX_REPLAY_TEXT + 4096;
    // How long an upload waits for its verdict; a longer check goes on, and its
    // verdict shows in the player data and the leaderboard when it is in.
    static constexpr std::chrono::seconds ANSWER_WAIT{5};

    ReplayUploads(Database& database, const ServerClock& clock, ReplayChecker::Options checks);

    Reply upload(std::int64_t user_id, RequestBody& body);
    void stop() { _checker.stop(); }

private:
    ReplayChecker::Verdict _settle(std::int64_t user_id, std::int64_t score,
                                   std::string replay_text, ReplayChecker::Verdict verdict);

    Database& _database;
    const ServerClock& _clock;
    ReplayChecker _checker;  // last: its workers settle into the members above
};
