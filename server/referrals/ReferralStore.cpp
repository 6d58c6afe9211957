#include "server/referrals/ReferralStore.h"

#include "server/storage/SqlConnection.h"

bool ReferralStore::code_of(std::int64_t user_id, std::string& code) {
    const SqlResult result =
        _connection.run("SELECT referral_code FROM users WHERE id = $1", {user_id});
    if (!result.ok() || result.rows.empty()) return false;
    code = result.rows.front().text(0);
    return true;
}

ReferralStore::Outcome ReferralStore::apply(std::int64_t user_id, const std::string& code,
                                            std::int64_t now, std::string& referrer) {
    const SqlResult owner =
        _connection.run("SELECT id, username FROM users WHERE referral_code = $1", {code});
    if (!owner.ok()) return Outcome::FAILED;
    if (owner.rows.empty()) return Outcome::UNKNOWN_CODE;
    const std::int64_t referrer_id = owner.rows.front().integer(0);
    if (referrer_id == user_id) return Outcome::OWN_CODE;
    // The referred player is the key, so a second code never lands, even in a race.
    const SqlResult added = _connection.run(
        "INSERT INTO referrals (referred_id, referrer_id, applied_at) VALUES ($1, $2, $3) "
        "ON CONFLICT (referred_id) DO NOTHING RETURNING referred_id",
        {user_id, referrer_id, now});
    if (!added.ok()) return Outcome::FAILED;
    if (added.rows.empty()) return Outcome::ALREADY_APPLIED;
    referrer = owner.rows.front().text(1);
    return Outcome::DONE;
}

bool ReferralStore::referred_by(std::int64_t user_id, std::vector<Referral>& referrals) {
    const SqlResult result = _connection.run(
        "SELECT r.referred_id, u.username, r.applied_at FROM referrals r "
        "JOIN users u ON u.id = r.referred_id WHERE r.referrer_id = $1 "
        "ORDER BY r.applied_at, r.referred_id",
        {user_id});
    if (!result.ok()) return false;
    referrals.clear();
    for (const SqlRow& row : result.rows)
        referrals.push_back(Referral{row.integer(0), row.text(1), row.integer(2)});
    return true;
}
