#include "server/referrals/Referrals.h"

#include <string>
#include <vector>

#include "server/app/ServerClock.h"
#include "server/http/RequestBody.h"
#include "server/referrals/ReferralStore.h"
#include "server/storage/Database.h"

namespace {
using Json = Reply::Json;
using Outcome = ReferralStore::Outcome;
constexpr std::size_t MAX_CODE_BYTES = 32;
}  // namespace

Reply Referrals::my_code(std::int64_t user_id) {
    std::string code;
    const bool read = _database.read([&](SqlConnection& connection) {
        return ReferralStore(connection).code_of(user_id, code);
    });
    if (!read) return Reply::storage_failure();
    return Reply::ok(Json{{"code", code}});
}

Reply Referrals::apply(std::int64_t user_id, RequestBody& body) {
    const std::string code = body.text("code", true, MAX_CODE_BYTES);
    if (!body.ok()) return Reply::bad_request(body.problem());
    const std::int64_t now = _clock.now_ms();
    Outcome outcome = Outcome::FAILED;
    std::string referrer;
    _database.write([&](SqlConnection& connection) {
        outcome = ReferralStore(connection).apply(user_id, code, now, referrer);
        return outcome == Outcome::DONE;
    });
    switch (outcome) {
        case Outcome::DONE:
            return Reply::ok(Json{{"code", code}, {"referrer", referrer}});
        case Outcome::UNKNOWN_CODE:
            return Reply::failure(404, "unknown_code", "no player has this referral code");
        case Outcome::OWN_CODE:
            return Reply::failure(409, "own_code", "a player cannot apply their own referral code");
        case Outcome::ALREADY_APPLIED:
            return Reply::failure(409, "already_applied", "a referral code was applied already");
        case Outcome::FAILED:
            break;
    }
    return Reply::storage_failure();
}

Reply Referrals::list(std::int64_t user_id) {
    std::vector<ReferralStore::Referral> referrals;
    const bool read = _database.read([&](SqlConnection& connection) {
        return ReferralStore(connection).referred_by(user_id, referrals);
    });
    if (!read) return Reply::storage_failure();
    Json listed = Json::array();
    for (const auto& referral : referrals) {
        listed.push_back(Json{{"user_id", referral.user_id},
                              {"username", referral.username},
                              {"applied_at", referral.applied_at / 1000}});
    }
    return Reply::ok(Json{{"count", listed.size()}, {"referrals", std::move(listed)}});
}
