/*
 * Takes a player's replay, has it simulated again and answers with the verdict. upload() validates
 * the fields, compares the claim with the stored high score, answers from a stored verdict if that
 * score has one, and otherwise submits the replay to the checker. The worker then calls _settle(),
 * which stores the verdict in a transaction of its own before the future becomes ready. The result
 * is therefore kept even when the request has already answered 202.
 */
#include "server/replays/ReplayUploads.h"

#include <cstdio>

#include "engine/platform/Base64.h"
#include "server/app/ServerClock.h"
#include "server/http/RequestBody.h"
#include "server/replays/ReplayRecords.h"
#include "server/scores/PlayerData.h"
#include "server/scores/ScoreStore.h"
#include "server/storage/Database.h"

namespace {
using Json = Reply::Json;
using Outcome = ReplayCheck::Verdict::Outcome;

Reply verified(std::int64_t score, std::int64_t coins) {
    return Reply::ok(Json{{"score", score}, {"coins", coins}, {"verified", true}});
}

Reply rejected(const std::string& verdict) {
    return Reply::failure(422, "replay_rejected", "the replay does not hold up: " + verdict);
}

Reply reply_of(const ReplayChecker::Verdict& verdict) {
    switch (verdict.outcome) {
        case Outcome::VERIFIED:
            return verified(verdict.score, verdict.coins);
        case Outcome::REJECTED:
            return rejected(verdict.message);
        case Outcome::FAILED:
            break;
    }
    // _settle() leaves nothing stored for a FAILED check, so the same upload can be checked again
    // later.
    return Reply::failure(503, "check_failed", "the replay could not be checked now; try again");
}
}  // namespace

ReplayUploads::ReplayUploads(Database& database, const ServerClock& clock,
                             ReplayChecker::Options checks)
    : _database(database), _clock(clock), _checker(std::move(checks)) {}

Reply ReplayUploads::upload(std::int64_t user_id, RequestBody& body) {
    std::string game;
    if (auto problem = PlayerData::game_problem(body, game)) return *problem;
    const auto score = body.integer("score", 1, PlayerData::MAX_SCORE);
    // A missing score is not a problem to the body itself, since other requests may omit it, so it
    // is refused here.
    if (body.ok() && !score) return Reply::bad_request("\"score\" is missing");
    std::string text = body.text("replay", true, MAX_BODY_BYTES);
    if (!body.ok()) return Reply::bad_request(body.problem());
    // The bound is on the base64 text, before decoding: 786432 / 3 * 4 = 1048576 characters.
    if (text.size() > MAX_REPLAY_TEXT)
        return Reply::failure(413, "replay_too_large", "the replay is larger than 768 KiB");
    std::optional<std::string> replay = Base64::decode(text);
    if (!replay) return Reply::bad_request("\"replay\" must be base64");

    ScoreStore::Row row;
    std::optional<ReplayRecords::Record> checked;
    const bool read = _database.read([&](SqlConnection& connection) {
        return ScoreStore(connection).find(user_id, game, row) &&
               ReplayRecords(connection).find(user_id, game, checked);
    });
    if (!read) return Reply::storage_failure();
    // A player without a row reads as high score 0, which no claim can equal because the range
    // above starts at 1, so that case ends here too.
    if (row.high_score != *score)
        return Reply::failure(409, "not_record",
                              "a replay is checked only for your high score, which is " +
                                  std::to_string(row.high_score) + ", not " +
                                  std::to_string(*score));
    // One check for each record: its verdict stands.
    if (checked && checked->score == *score)
        return checked->verified ? verified(checked->score, checked->coins)
                                 : rejected(checked->verdict);

    // Comes after the stored verdict, so a server without workers still answers for scores checked
    // earlier.
    if (!_checker.enabled())
        return Reply::failure(503, "checks_off", "this server does not check replays");
    // The callback can outlive this call, so it captures its data by value and no reference to
    // locals or to the request body.
    const auto verdict = _checker.submit(
        std::move(*replay),
        [this, user_id, claimed = *score, text = std::move(text)](ReplayChecker::Verdict verdict) {
            return _settle(user_id, claimed, std::move(text), std::move(verdict));
        });
    if (!verdict)
        return Reply::failure(503, "busy", "the server is checking many replays; try again later");
    // Running out of time abandons only the wait. The job keeps its promise and still settles, and
    // a later upload of the same score finds the stored verdict.
    if (verdict->wait_for(ANSWER_WAIT) != std::future_status::ready) {
        Reply checking =
            Reply::ok(Json{{"score", *score}, {"verified", false}, {"checking", true}});
        checking.status = 202;
        return checking;
    }
    return reply_of(verdict->get());
}

ReplayChecker::Verdict ReplayUploads::_settle(std::int64_t user_id, std::int64_t score,
                                              std::string replay_text,
                                              ReplayChecker::Verdict verdict) {
    if (verdict.outcome == Outcome::FAILED) {
        std::printf("A replay check failed: %s\n", verdict.message.c_str());
        return verdict;
    }
    // A replay may play out as recorded and still not back the claim: with 500 claimed and 480
    // simulated, the verdict becomes REJECTED with "the run scores 480, not 500".
    if (verdict.outcome == Outcome::VERIFIED && verdict.score != score)
        verdict = {
            Outcome::REJECTED, 0, 0,
            "the run scores " + std::to_string(verdict.score) + ", not " + std::to_string(score)};
    // The record carries the claimed score, not the simulated one, because upload() looks a
    // verdict up by the claim; a rejected claim would not be recognised otherwise.
    const ReplayRecords::Record record{
        score,           verdict.coins,          verdict.outcome == Outcome::VERIFIED,
        verdict.message, std::move(replay_text), _clock.now_ms()};
    // Both statements share one transaction: if marking the score fails, the stored verdict is
    // undone with it. A rejected replay only stores its record.
    const bool kept = _database.write([&](SqlConnection& connection) {
        return ReplayRecords(connection).keep(user_id, PlayerData::GAME, record) &&
               (!record.verified ||
                ScoreStore(connection).mark_verified(user_id, PlayerData::GAME, score));
    });
    if (!kept) return {Outcome::FAILED, 0, 0, "the verdict could not be stored"};
    return verdict;
}
