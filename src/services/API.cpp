/*
 * Sends the game's requests to its backend and turns what comes back into JSON records. The verb
 * helpers all end in _request, which builds the request, waits for the HTTP client and passes the
 * body to _parse; the public operations then unwrap the resulting Answer. Sign-ins go through
 * _store_sign_in, which saves them in the ServerManager that later authorised requests take their
 * headers from. init_session chooses between refreshing, guest login and guest registration, and a
 * refused refresh or guest login clears the stored state and registers a new guest.
 */
#include "services/API.h"

#include <cstdio>

#include "engine/core/SceneTree.h"
#include "engine/core/WorkerThread.h"
#include "engine/platform/Base64.h"
#include "engine/platform/LogText.h"
#include "services/Global.h"
#include "services/ServerManager.h"

namespace {
using Record = API::Record;

// Texts that are not valid UTF-8 (a hand-edited name, an odd device model) are sent
// with replacement characters rather than failing the request.
std::string json_text(const Record& value) {
    return value.dump(-1, ' ', false, Record::error_handler_t::replace);
}

// Has the same "success" and "message" fields callers look for in a backend answer, so they need
// not care which side made the record.
Record failure(const char* message) {
    return Record{{"success", false}, {"message", message}};
}

// Turns a Task<Record> into the Task<> handed to the scene tree. The operation lives in this
// coroutine's frame until it ends, and its record is discarded here.
Task<> run_detached(Task<Record> operation) {
    co_await std::move(operation);
}

// Far deeper than any answer of the protocol; copying or writing a record recurses,
// so a deeper one from a broken server would overflow the stack.
constexpr int MAX_ANSWER_DEPTH = 256;

// The body as JSON, or a discarded value when it is not JSON or nests too deep.
Record parse_answer(const std::string& body) {
    bool too_deep = false;
    // The parser calls this with the current nesting depth as it builds values. Depth 256 still
    // passes and 257 sets the flag; since the flag is never reset, every later call rejects its
    // value too, so the record stops growing.
    const auto watch_depth = [&too_deep](int depth, Record::parse_event_t, Record&) {
        if (depth > MAX_ANSWER_DEPTH) too_deep = true;
        return !too_deep;
    };
    // The last argument turns off exceptions: malformed text gives a discarded value instead of a
    // throw.
    Record parsed = Record::parse(body, watch_depth, false);
    // Rejected values are only left out of the result, so what remains could pass for a valid but
    // partial answer. The flag makes the whole body count as unreadable.
    if (too_deep) return Record(Record::value_t::discarded);
    return parsed;
}

// The parameter is unsigned so that UTF-8 bytes from 0x80 up are not taken for control characters;
// as negative signed chars they would pass the first test.
bool is_control_or_space(unsigned char c) {
    return c <= 0x20 || c == 0x7f;
}
}  // namespace

API::API(SceneTree& tree, Global& global, ServerManager& server, std::string base_url,
         std::string ca_file, double timeout_seconds)
    : _tree(tree),
      _global(global),
      _server(server),
      _base_url(std::move(base_url)),
      _timeout_seconds(timeout_seconds),
      _client(tree, std::move(ca_file)) {}

// A 403 whose JSON object lacks a true "success" is a refusal, and so is a 200 with "success"
// false. A 503, a 429 or a record made by this client is not.
bool API::Answer::is_refusal() const {
    if (!from_backend || is_success(record)) return false;
    const bool busy_or_failing = status == 429 || (status >= 500 && status <= 599);
    return !busy_or_failing;
}

// Strict on purpose of type: the number 1 or the text "true" does not count as success, and a
// record that is not an object simply has no such field.
bool API::is_success(const Record& record) {
    const auto found = record.find("success");
    return found != record.end() && found->is_boolean() && found->get<bool>();
}

Record API::data_of(const Record& record) {
    const auto found = record.find("data");
    if (found == record.end() || !found->is_object()) return Record::object();
    return *found;
}

// Moves "data" out of a record the caller is giving up, which spares a deep copy of a large
// answer. The source record must not be read for its "data" afterwards.
Record API::data_of(Record&& record) {
    const auto found = record.find("data");
    if (found == record.end() || !found->is_object()) return Record::object();
    return std::move(*found);
}

// Turns " ab1\n" into "AB1". Spaces inside the code stay, only ASCII letters change case, and a
// text of nothing but blanks becomes empty because the two ends meet.
std::string API::normalise_referral_code(const std::string& code) {
    std::size_t first = 0;
    std::size_t last = code.size();
    while (first < last && is_control_or_space(static_cast<unsigned char>(code[first])))
        ++first;
    while (last > first && is_control_or_space(static_cast<unsigned char>(code[last - 1])))
        --last;
    std::string result = code.substr(first, last - first);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

void API::start(Task<Record> operation) {
    _tree.spawn(run_detached(std::move(operation)));
}

// Parameters are taken by value because they must survive in the coroutine frame while the request
// is under way. Only a body that parses to a JSON object yields from_backend true with a status;
// each other ending returns a client-made record with status 0, which is_refusal never treats as a
// refusal.
Task<API::Answer> API::_request(std::string endpoint, std::string method, Record body, bool auth) {
    HttpClient::Request request;
    request.method = std::move(method);
    // Plain concatenation: the endpoints used here begin with a slash, so the base URL is expected
    // to end without one.
    request.url = _base_url + endpoint;
    // auth_headers() supplies the whole list, not an addition to the default one. It is read when
    // the request is built, so a sign-in stored just before is already used.
    request.headers =
        auth ? _server.auth_headers() : std::vector<std::string>{"Content-Type: application/json"};
    // A GET goes out without a body; the empty object that _http_get passes is dropped here.
    if (request.method != "GET") request.body = json_text(body);
    request.timeout_seconds = _timeout_seconds;

    HttpClient::Response response = co_await _client.send(std::move(request));
    if (response.result == HttpClient::Result::CANT_START)
        co_return Answer{failure("network error")};

    std::printf("HTTP Code: %ld\n", response.status);
    std::fflush(stdout);
    if (response.result != HttpClient::Result::OK) co_return Answer{failure("connection failed")};

    // The HTTP status is not judged here. It travels on in the Answer, where is_refusal weighs it
    // together with the record.
    Record parsed = co_await _parse(std::move(response.body));
    if (parsed.is_discarded()) co_return Answer{failure("parse error")};
    if (!parsed.is_object()) co_return Answer{Record{{"success", false}}};
    co_return Answer{std::move(parsed), true, response.status};
}

Task<API::Record> API::_parse(std::string body) {
    // The limit is 64 << 10, so a body of exactly 65536 bytes is still parsed right here.
    if (body.size() <= PARSE_ON_MAIN_THREAD_BYTES) co_return parse_answer(body);
    WorkerThread<Record> parser;
    // The worker reads the body in this coroutine's frame by reference, so the frame must not end
    // before the thread does; the loop below sees to that. If no thread can be started, the body
    // is parsed on the spot and the frame waits for it.
    if (!parser.start([&body] { return parse_answer(body); })) co_return parse_answer(body);
    while (parser.is_alive())
        co_await _tree.next_frame();
    co_return std::move(parser.wait_to_finish().value());
}

Task<API::Answer> API::_post(std::string endpoint, Record body, bool auth) {
    co_return co_await _request(std::move(endpoint), "POST", std::move(body), auth);
}

Task<API::Answer> API::_put(std::string endpoint, Record body, bool auth) {
    co_return co_await _request(std::move(endpoint), "PUT", std::move(body), auth);
}

Task<API::Answer> API::_http_get(std::string endpoint, bool auth) {
    co_return co_await _request(std::move(endpoint), "GET", Record::object(), auth);
}

// The order is a preference: a full login first, then a known guest, then a new one. Checking the
// guest token first would pass over a login that could still be refreshed.
Task<> API::init_session() {
    if (_server.is_logged_in()) {
        co_await refresh_token();
        co_return;
    }
    if (!_server.guest_token.empty()) {
        co_await guest_login();
        co_return;
    }
    co_await guest_register();
}

// The last resort of the sign-in chain: when it fails, the failure is logged and nothing is stored
// or retried here.
Task<> API::guest_register() {
    std::printf("username: %s\n", LogText::escaped(_global.player_username).c_str());
    std::fflush(stdout);
    Record body{{"username", _global.player_username},
                {"game", ServerManager::GAME_SLUG},
                {"device", _server.device_info},
                {"extra", _server.initial_extra_data}};
    Answer answer = co_await _post("/auth/guest", std::move(body));
    if (_store_sign_in(answer)) co_return;
    // Only the envelope's verdict: whatever else a failed answer carries stays out of
    // the log.
    Record logged{{"success", false}};
    if (const auto message = answer.record.find("message"); message != answer.record.end()) {
        logged["message"] = *message;
    }
    std::fprintf(stderr, "Guest register failed: %s\n",
                 LogText::escaped(json_text(logged)).c_str());
    std::fflush(stderr);
}

Task<> API::guest_login() {
    Record body{{"guest_token", _server.guest_token}, {"device", _server.device_info}};
    Answer answer = co_await _post("/auth/guest/login", std::move(body));
    if (_store_sign_in(answer)) co_return;
    co_await _fall_back_to_new_guest(std::move(answer));
}

// Sent without authorised headers, since auth defaults to false; the refresh token in the body
// identifies the session.
Task<> API::refresh_token() {
    Record body{{"refresh_token", _server.refresh_token}};
    Answer answer = co_await _post("/auth/refresh", std::move(body));
    if (_store_sign_in(answer)) co_return;
    co_await _fall_back_to_new_guest(std::move(answer));
}

bool API::_store_sign_in(Answer& answer) {
    if (!is_success(answer.record)) return false;
    // Copies "data" instead of moving it, because login still returns the full record afterwards.
    const Record data = data_of(answer.record);
    if (!ServerManager::is_storable_sign_in(data)) {
        // Replacing the answer also resets from_backend, so is_refusal turns false and
        // _fall_back_to_new_guest leaves the stored guest alone. login passes this record on to
        // its caller.
        answer = Answer{failure("parse error")};
        return false;
    }
    _server.save_auth(data);
    return true;
}

// A 401 with a JSON object and "success" false leads to a new guest; a 503, a lost connection or
// an unreadable body returns without touching the stored state.
Task<> API::_fall_back_to_new_guest(Answer answer) {
    // Without a refusal the state stays as it is, and the next launch tries again: the
    // guest token is the only way back into the account.
    if (!answer.is_refusal()) co_return;
    _server.clear_auth();
    co_await guest_register();
}

Task<Record> API::login(std::string username, std::string password) {
    Record body{{"username", std::move(username)}, {"password", std::move(password)}};
    Answer answer = co_await _post("/auth/login", std::move(body));
    // Awaited for its side effect, taking over the account's player name; its own record is
    // dropped and the caller gets the login answer.
    if (_store_sign_in(answer)) co_await get_player_data();
    // A member of a local variable is not moved implicitly by co_return, so without std::move the
    // record would be copied.
    co_return std::move(answer.record);
}

Task<> API::logout() {
    // The token has to be sent before clear_auth runs. The answer is ignored, so logging out
    // locally also works when the backend cannot be reached.
    if (!_server.refresh_token.empty()) {
        Record body{{"refresh_token", _server.refresh_token}};
        co_await _post("/auth/logout", std::move(body));
    }
    _server.clear_auth();
    co_await init_session();
}

// The common end of the three upgrade methods, which differ only in the body they build. An empty
// name is left out of the request rather than sent as an empty text.
Task<Record> API::_upgrade(Record body, std::string new_username) {
    if (!new_username.empty()) body["username"] = std::move(new_username);
    Answer answer = co_await _post("/auth/guest/upgrade", std::move(body), true);
    co_return std::move(answer.record);
}

Task<Record> API::upgrade_with_email(std::string email, std::string password,
                                     std::string new_username) {
    Record body{
        {"method", "email"}, {"email", std::move(email)}, {"password", std::move(password)}};
    co_return co_await _upgrade(std::move(body), std::move(new_username));
}

Task<Record> API::upgrade_with_phone(std::string phone, std::string code,
                                     std::string new_username) {
    Record body{{"method", "phone"}, {"phone", std::move(phone)}, {"code", std::move(code)}};
    co_return co_await _upgrade(std::move(body), std::move(new_username));
}

Task<Record> API::upgrade_with_google(std::string id_token, std::string new_username) {
    Record body{{"method", "google"}, {"id_token", std::move(id_token)}};
    co_return co_await _upgrade(std::move(body), std::move(new_username));
}

Task<Record> API::change_username(std::string new_username) {
    // Copied, not moved: the name is needed again below, once the backend has accepted it.
    Record body{{"username", new_username}};
    Answer answer = co_await _put("/auth/username", std::move(body), true);
    if (is_success(answer.record)) {
        // Only the name changes; the tokens, the guest token and the account stay.
        Record user{
            {"id", _server.user_id}, {"username", new_username}, {"is_guest", _server.is_guest}};
        // Rebuilt in the form of a sign-in's "data", which is what save_auth is given elsewhere.
        Record kept{{"access_token", _server.access_token},
                    {"refresh_token", _server.refresh_token},
                    {"user", std::move(user)}};
        _server.save_auth(kept);
    }
    co_return std::move(answer.record);
}

// A negative number means "not given" and is left out, while 0 is sent. For example, score -1 and
// level 3 send just the game and the level.
Task<Record> API::save_player_data(int score, int level, Record extra) {
    Record body{{"game", ServerManager::GAME_SLUG}};
    if (score >= 0) body["score"] = score;
    if (level >= 0) body["level"] = level;
    if (extra.is_object() && !extra.empty()) body["extra"] = std::move(extra);
    Answer answer = co_await _put("/player/data", std::move(body), true);
    co_return std::move(answer.record);
}

// Replay bytes need not be valid UTF-8, and json_text would overwrite invalid ones with
// replacement characters; Base64 carries them through JSON unchanged.
Task<Record> API::upload_replay(int score, std::string replay) {
    Record body{
        {"game", ServerManager::GAME_SLUG}, {"score", score}, {"replay", Base64::encode(replay)}};
    Answer answer = co_await _post("/player/replay", std::move(body), true);
    co_return std::move(answer.record);
}

Task<Record> API::save_record(int score, std::string replay) {
    Record saved = co_await save_player_data(score, 1, Record::object());
    // The replay is sent only after the score was accepted; otherwise the score's own answer is
    // returned, including its failure message.
    if (replay.empty() || !is_success(saved)) co_return saved;
    co_return co_await upload_replay(score, std::move(replay));
}

// Besides returning the data, this overwrites the local player name with the backend's and saves
// the game. A missing, empty or non-text name leaves the local one alone. Failure gives an empty
// record, just like an answer without "data".
Task<Record> API::get_player_data() {
    Answer answer =
        co_await _http_get(std::string("/player/data?game=") + ServerManager::GAME_SLUG, true);
    if (!is_success(answer.record)) co_return Record::object();
    Record data = data_of(std::move(answer.record));
    const auto name = data.find("username");
    if (name != data.end() && name->is_string() && !name->get<std::string>().empty()) {
        _global.player_username = name->get<std::string>();
        _global.save_game();
    }
    co_return data;
}

Task<Record> API::get_leaderboard(int limit, int page) {
    char endpoint[128];
    // The fixed text takes 31 characters and two ints at most 11 each, which leaves 74 of the
    // usable 127 for the slug; a longer one would be cut off.
    std::snprintf(endpoint, sizeof endpoint, "/leaderboard?game=%s&limit=%d&page=%d",
                  ServerManager::GAME_SLUG, limit, page);
    Answer answer = co_await _http_get(endpoint);
    co_return is_success(answer.record) ? data_of(std::move(answer.record)) : Record::object();
}

Task<Record> API::get_my_rank() {
    Answer answer =
        co_await _http_get(std::string("/leaderboard/me?game=") + ServerManager::GAME_SLUG, true);
    co_return is_success(answer.record) ? data_of(std::move(answer.record)) : Record::object();
}

Task<Record> API::get_my_referral_code() {
    if (!_server.is_logged_in()) co_return Record::object();
    Answer answer = co_await _http_get("/referral/my-code", true);
    co_return is_success(answer.record) ? data_of(std::move(answer.record)) : Record::object();
}

// Without a login no request is made; the caller gets a failure record whose message is in
// Persian.
Task<Record> API::apply_referral_code(std::string code) {
    if (!_server.is_logged_in()) co_return failure("ابتدا لاگین کن");
    Record body{{"code", normalise_referral_code(code)}};
    Answer answer = co_await _post("/referral/apply", std::move(body), true);
    co_return std::move(answer.record);
}

// Not logged in, a failed request and an answer without a list all give an empty array, so the
// caller can iterate over the result without checking it.
Task<Record> API::get_my_referrals() {
    if (!_server.is_logged_in()) co_return Record::array();
    Answer answer = co_await _http_get("/referral/list", true);
    if (!is_success(answer.record)) co_return Record::array();
    Record data = data_of(std::move(answer.record));
    const auto list = data.find("referrals");
    if (list == data.end() || !list->is_array()) co_return Record::array();
    co_return std::move(*list);
}
