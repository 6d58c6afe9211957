/*
 * Handles guest sign-up, sign-in, token refresh, logout, account upgrade and renaming, and
 * resolves access tokens to user ids. A request handler reads its fields from the body, checks
 * body.ok() before using them, then does its storage work in a callback given to the database and
 * builds the reply afterwards. Callbacks return false to give up, and note the reason in captured
 * variables, so that a refusal can be told from a storage failure. Tokens leave in replies as
 * plain text, but only their hashes are handed to AccountStore. Times are in milliseconds, while
 * token lifetimes are constants in seconds.
 */
#include "server/accounts/Accounts.h"

#include <sodium.h>

#include <vector>

#include "server/accounts/NameRules.h"
#include "server/accounts/SecretToken.h"
#include "server/app/ServerClock.h"
#include "server/http/RequestBody.h"
#include "server/storage/Database.h"

namespace {
using Json = Reply::Json;
using Outcome = AccountStore::Outcome;

// Upper bound passed to the body reader for guest and refresh tokens.
constexpr std::size_t MAX_TOKEN_BYTES = 128;
// Also bounds the login name, because that field may hold an e-mail address.
constexpr std::size_t MAX_EMAIL_BYTES = 254;
// Tries at a free name for a guest whose name is taken, before giving up.
constexpr int NAME_ATTEMPTS = 8;

// randombytes_uniform(10) gives 0 to 9 with equal chance, so leading zeros occur and the text has
// exactly `count` digits.
std::string random_digits(int count) {
    std::string digits;
    for (int index = 0; index < count; ++index)
        digits += static_cast<char>('0' + randombytes_uniform(10));
    return digits;
}

// The name a guest asked for when it is free and valid, then variants of it.
std::string guest_name(const std::string& wanted, int attempt) {
    // An omitted name reaches this check as whatever body.text gives for an absent field; if the
    // rules reject it, the variants are built on "player".
    const bool valid = !NameRules::problem(wanted);
    if (attempt == 0 && valid) return wanted;
    std::string variant = NameRules::with_suffix(valid ? wanted : "player", random_digits(6));
    // Adding the suffix may itself break a name rule, so the variant is checked again and replaced
    // by "player_" and six new digits if it does.
    return NameRules::problem(variant) ? "player_" + random_digits(6) : variant;
}

bool plausible_email(const std::string& email) {
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    const auto dot = email.find('.', at + 2);
    if (dot == std::string::npos || dot + 1 >= email.size()) return false;
    for (const char c : email) {
        // Refuses spaces and control characters. Without the cast, bytes of 0x80 and above would
        // be negative where char is signed and would be refused too.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Compact JSON, or "{}" when no device was sent. The replace handler substitutes invalid UTF-8,
// where the default one would throw.
std::string device_text(const std::optional<Json>& device) {
    return device ? device->dump(-1, ' ', false, Json::error_handler_t::replace) : "{}";
}

Reply name_problem(const std::string& problem) {
    return Reply::failure(400, "invalid_name", problem);
}

Reply name_taken() {
    return Reply::failure(409, "name_taken", "that name is taken; choose another");
}
}  // namespace

// The plain tokens of a new session, kept just long enough to be put in the reply. `stored` says
// whether the session row was written; the tokens are of no use to the client unless it is true
// and the transaction commits.
struct Accounts::Issued {
    std::string access_token;
    std::string refresh_token;
    bool stored = false;
};

// The part of an account that clients see; the password hash and the referral code are left out.
Json Accounts::_user_record(const AccountStore::Account& account) {
    return Json{{"id", account.id}, {"username", account.username}, {"is_guest", account.is_guest}};
}

namespace {
// The shared answer of registration, both logins and refresh. Lifetimes are sent in seconds from
// now, not as the stored millisecond timestamps, so the client needs no clock in step with the
// server's.
Json sign_in_data(const std::string& access_token, const std::string& refresh_token,
                  const Json& user) {
    return Json{{"access_token", access_token},
                {"refresh_token", refresh_token},
                {"token_type", "Bearer"},
                {"expires_in", Accounts::ACCESS_TOKEN_SECONDS},
                {"refresh_expires_in", Accounts::REFRESH_TOKEN_SECONDS},
                {"user", user}};
}
}  // namespace

// Must be called inside a write callback, which should return `stored`, so that a session that was
// not saved is never reported as issued. The factor 1000 brings the lifetimes to the clock's
// milliseconds.
Accounts::Issued Accounts::_new_session(SqlConnection& connection, std::int64_t user_id,
                                        std::int64_t now) {
    Issued issued{SecretToken::make(), SecretToken::make()};
    const AccountStore::Session session{
        SecretToken::hash(issued.access_token), now + ACCESS_TOKEN_SECONDS * 1000,
        SecretToken::hash(issued.refresh_token), now + REFRESH_TOKEN_SECONDS * 1000};
    issued.stored = AccountStore(connection).add_session(user_id, session, now) == Outcome::DONE;
    return issued;
}

Reply Accounts::guest_register(RequestBody& body) {
    const std::string wanted = body.text("username", false);
    const auto device = body.record("device");
    body.text("game", false);
    if (!body.ok()) return Reply::bad_request(body.problem());
    // The limit applies to the serialised text, which is what gets stored.
    const std::string device_record = device_text(device);
    if (device_record.size() > MAX_DEVICE_BYTES)
        return Reply::bad_request("\"device\" is larger than 4 KiB");

    // Made once, outside the loop: the attempts change the name and the referral code but keep the
    // same guest token.
    const std::string guest_token = SecretToken::make();
    const std::int64_t now = _clock.now_ms();
    AccountStore::Account account;
    Issued issued;
    bool no_free_name = false;
    const bool committed = _database.write([&](SqlConnection& connection) {
        AccountStore store(connection);
        for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
            account.username = guest_name(wanted, attempt);
            const Outcome outcome = store.create_guest(
                account.username, SecretToken::hash(guest_token), SecretToken::make_referral_code(),
                device_record, now, account.id);
            // Only a clash is worth another try; any other failure ends the transaction. TAKEN may
            // also stem from the referral code, which is new on each attempt as well.
            if (outcome == Outcome::TAKEN) continue;
            if (outcome != Outcome::DONE) return false;
            issued = _new_session(connection, account.id, now);
            return issued.stored;
        }
        no_free_name = true;
        return false;
    });
    // Checked before `committed`, since running out of attempts also makes the callback return
    // false and would otherwise be reported as a storage failure.
    if (no_free_name) return name_taken();
    if (!committed) return Reply::storage_failure();
    Json data = sign_in_data(issued.access_token, issued.refresh_token, _user_record(account));
    // Only registration returns the guest token. The store has just its hash, so the server can't
    // show it again later.
    data["guest_token"] = guest_token;
    return Reply::ok(std::move(data));
}

Reply Accounts::guest_login(RequestBody& body) {
    const std::string guest_token = body.text("guest_token", true, MAX_TOKEN_BYTES);
    const auto device = body.record("device");
    if (!body.ok()) return Reply::bad_request(body.problem());
    const std::string device_record = device_text(device);
    if (device_record.size() > MAX_DEVICE_BYTES)
        return Reply::bad_request("\"device\" is larger than 4 KiB");

    const std::int64_t now = _clock.now_ms();
    AccountStore::Account account;
    // Starts as FAILED so that a callback that never runs is reported as a storage failure, not as
    // an unknown token.
    Outcome found = Outcome::FAILED;
    Issued issued;
    const bool committed = _database.write([&](SqlConnection& connection) {
        AccountStore store(connection);
        found = store.by_guest_hash(SecretToken::hash(guest_token), account);
        if (found != Outcome::DONE) return false;
        // Without a device in the request the stored one stays, instead of being overwritten by
        // the "{}" of device_text.
        if (device && store.set_device(account.id, device_record) != Outcome::DONE) return false;
        issued = _new_session(connection, account.id, now);
        return issued.stored;
    });
    if (found == Outcome::NOT_FOUND)
        return Reply::failure(401, "invalid_guest_token", "the guest token is not known");
    if (!committed) return Reply::storage_failure();
    return Reply::ok(
        sign_in_data(issued.access_token, issued.refresh_token, _user_record(account)));
}

Reply Accounts::login(RequestBody& body) {
    const std::string login = body.text("username", true, MAX_EMAIL_BYTES);
    const std::string password = body.text("password", true, PasswordHasher::MAX_BYTES);
    if (!body.ok()) return Reply::bad_request(body.problem());

    AccountStore::Account account;
    Outcome found = Outcome::FAILED;
    // The account is read in one transaction and the session written in another, with the password
    // check between them, so neither is held open while the hash is computed.
    _database.read([&](SqlConnection& connection) {
        found = AccountStore(connection).by_login(login, account);
        return found != Outcome::FAILED;
    });
    // Has to come before the credential check: a failed query must not tell the player that the
    // password is wrong.
    if (found == Outcome::FAILED) return Reply::storage_failure();
    // Guests have no password hash, so they never pass here.
    if (found == Outcome::NOT_FOUND || !_passwords.verify(password, account.password_hash))
        return Reply::failure(401, "wrong_credentials", "the name or the password is wrong");

    const std::int64_t now = _clock.now_ms();
    Issued issued;
    const bool committed = _database.write([&](SqlConnection& connection) {
        issued = _new_session(connection, account.id, now);
        return issued.stored;
    });
    if (!committed) return Reply::storage_failure();
    return Reply::ok(
        sign_in_data(issued.access_token, issued.refresh_token, _user_record(account)));
}

Reply Accounts::refresh(RequestBody& body) {
    const std::string refresh_token = body.text("refresh_token", true, MAX_TOKEN_BYTES);
    if (!body.ok()) return Reply::bad_request(body.problem());

    const std::int64_t now = _clock.now_ms();
    // The tokens are made before the write because rotate_session stores their hashes in the same
    // UPDATE that retires the old one. `stored` plays no part here; `committed` decides.
    Issued issued{SecretToken::make(), SecretToken::make()};
    const AccountStore::Session next{
        SecretToken::hash(issued.access_token), now + ACCESS_TOKEN_SECONDS * 1000,
        SecretToken::hash(issued.refresh_token), now + REFRESH_TOKEN_SECONDS * 1000};
    bool unknown = false;
    AccountStore::Account account;
    const bool committed = _database.write([&](SqlConnection& connection) {
        AccountStore store(connection);
        std::int64_t user_id = 0;
        const Outcome outcome =
            store.rotate_session(SecretToken::hash(refresh_token), next, now, user_id);
        unknown = outcome == Outcome::NOT_FOUND;
        // If the account can't be loaded after the rotation, the callback returns false, so the
        // new tokens are not handed out.
        return outcome == Outcome::DONE && store.by_id(user_id, account) == Outcome::DONE;
    });
    if (unknown)
        return Reply::failure(401, "invalid_refresh_token",
                              "the refresh token is not valid or has expired; sign in again");
    if (!committed) return Reply::storage_failure();
    return Reply::ok(
        sign_in_data(issued.access_token, issued.refresh_token, _user_record(account)));
}

Reply Accounts::logout(RequestBody& body) {
    const std::string refresh_token = body.text("refresh_token", true, MAX_TOKEN_BYTES);
    if (!body.ok()) return Reply::bad_request(body.problem());
    // An unknown token ends nothing, and says nothing about which tokens exist.
    const bool committed = _database.write([&](SqlConnection& connection) {
        return AccountStore(connection).end_session(SecretToken::hash(refresh_token)) ==
               Outcome::DONE;
    });
    if (!committed) return Reply::storage_failure();
    return Reply::ok();
}

// Only "email" is carried out; the two other known methods get a reason of their own, and the rest
// are a bad request. _upgrade_by_email goes on reading fields from the same body.
Reply Accounts::upgrade(std::int64_t user_id, RequestBody& body) {
    const std::string method = body.text("method");
    if (!body.ok()) return Reply::bad_request(body.problem());
    if (method == "email") return _upgrade_by_email(user_id, body);
    if (method == "phone")
        return Reply::failure(400, "unsupported_method",
                              "upgrading by phone needs a text-message service, which this server "
                              "does not have; upgrade with an e-mail address and a password");
    if (method == "google")
        return Reply::failure(400, "unsupported_method",
                              "upgrading with a Google account needs Google's sign-in service, "
                              "which this server does not use; upgrade with an e-mail address "
                              "and a password");
    return Reply::bad_request("\"method\" must be email, phone or google");
}

Reply Accounts::_upgrade_by_email(std::int64_t user_id, RequestBody& body) {
    const std::string email = body.text("email", true, MAX_EMAIL_BYTES);
    const std::string password = body.text("password", true, PasswordHasher::MAX_BYTES);
    const std::string username = body.text("username", false);
    if (!body.ok()) return Reply::bad_request(body.problem());
    if (!plausible_email(email))
        return Reply::failure(400, "invalid_email", "the e-mail address is not valid");
    if (password.size() < PasswordHasher::MIN_LENGTH)
        return Reply::failure(400, "weak_password", "a password has at least 8 characters");
    // The name is optional: left empty, the guest keeps the present one.
    if (!username.empty()) {
        if (const auto problem = NameRules::problem(username)) return name_problem(*problem);
    }
    // Hashed before the write starts, so the transaction doesn't stay open during the computation.
    const auto password_hash = _passwords.hash(password);
    if (!password_hash) return Reply::storage_failure();

    // Why the callback gave up. NONE together with a failed commit means storage trouble.
    enum class Refusal { NONE, NOT_GUEST, NAME_TAKEN, EMAIL_TAKEN } refusal = Refusal::NONE;
    AccountStore::Account account;
    const bool committed = _database.write([&](SqlConnection& connection) {
        AccountStore store(connection);
        // Loaded inside the transaction, so the guest check and the changes that depend on it go
        // together.
        if (store.by_id(user_id, account) != Outcome::DONE) return false;
        if (!account.is_guest) {
            refusal = Refusal::NOT_GUEST;
            return false;
        }
        if (!username.empty()) {
            const Outcome renamed = store.rename(user_id, username);
            if (renamed == Outcome::TAKEN) refusal = Refusal::NAME_TAKEN;
            // The clash is noted first, then any result but DONE stops the upgrade, so an account
            // is not upgraded without the name it asked for.
            if (renamed != Outcome::DONE) return false;
            // The record was read before the changes, so the copy is brought up to date by hand
            // for the reply.
            account.username = username;
        }
        const Outcome upgraded = store.upgrade(user_id, email, *password_hash);
        if (upgraded == Outcome::TAKEN) refusal = Refusal::EMAIL_TAKEN;
        account.is_guest = false;
        // Returning false on a taken address also gives up the rename made above: name and upgrade
        // are one change.
        return upgraded == Outcome::DONE;
    });
    // Refusals go first, because each of them also leaves `committed` false.
    switch (refusal) {
        case Refusal::NOT_GUEST:
            return Reply::failure(409, "already_upgraded", "this account is upgraded already");
        case Refusal::NAME_TAKEN:
            return name_taken();
        case Refusal::EMAIL_TAKEN:
            return Reply::failure(409, "email_taken", "another account uses this e-mail address");
        case Refusal::NONE:
            break;
    }
    if (!committed) return Reply::storage_failure();
    return Reply::ok(Json{{"user", _user_record(account)}});
}

Reply Accounts::change_username(std::int64_t user_id, RequestBody& body) {
    const std::string username = body.text("username");
    if (!body.ok()) return Reply::bad_request(body.problem());
    if (const auto problem = NameRules::problem(username)) return name_problem(*problem);
    bool taken = false;
    AccountStore::Account account;
    const bool committed = _database.write([&](SqlConnection& connection) {
        AccountStore store(connection);
        const Outcome renamed = store.rename(user_id, username);
        taken = renamed == Outcome::TAKEN;
        // Read back after the rename, so the reply shows the new name. It also catches an id
        // without an account, for which the UPDATE alone would report DONE.
        return renamed == Outcome::DONE && store.by_id(user_id, account) == Outcome::DONE;
    });
    if (taken) return name_taken();
    if (!committed) return Reply::storage_failure();
    return Reply::ok(Json{{"user", _user_record(account)}});
}

// Takes the hash, so the caller hashes the token first. An empty result has two meanings: with
// storage_failed set the lookup itself failed, otherwise the token is unknown or expired. Callers
// must look at the flag before refusing the token.
std::optional<std::int64_t> Accounts::authenticate(const std::string& access_hash,
                                                   bool& storage_failed) {
    const std::int64_t now = _clock.now_ms();
    std::int64_t user_id = 0;
    Outcome found = Outcome::FAILED;
    _database.read([&](SqlConnection& connection) {
        found = AccountStore(connection).user_of_access(access_hash, now, user_id);
        return found != Outcome::FAILED;
    });
    storage_failed = found == Outcome::FAILED;
    if (found != Outcome::DONE) return std::nullopt;
    return user_id;
}

// The result is dropped: rows left behind by a failed purge can't be refreshed anyway, as
// rotate_session checks the expiry itself, and a later call can delete them.
void Accounts::purge_expired() {
    const std::int64_t now = _clock.now_ms();
    _database.write([now](SqlConnection& connection) {
        return AccountStore(connection).purge_expired(now) == Outcome::DONE;
    });
}
