#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Task.h"
#include "engine/net/HttpClient.h"

class Global;
class SceneTree;
class ServerManager;

// The backend client: HTTPS requests with JSON bodies. Each operation suspends until
// its answer arrives and resumes on the main thread; failures come back as records
// with "success" false and a "message".
class API {
public:
    using Record = nlohmann::ordered_json;
    static constexpr double TIMEOUT_SECONDS = 15.0;

    // What one request ended with. `from_backend` is false for the records this client
    // makes itself when no usable answer arrived; it is never sent or shown.
    struct Answer {
        Record record;
        bool from_backend = false;
        long status = 0;  // the backend's HTTP status; 0 for the client's own records

        // The backend turned the request down. A busy (429) or failing (5xx) backend
        // has not: like no answer at all, that is worth trying again later.
        bool is_refusal() const;
    };

    // The game passes ServerManager::API_BASE, the system's certificate authorities and
    // the 15 s time-out; tests point it at their own backend.
    API(SceneTree& tree, Global& global, ServerManager& server, std::string base_url,
        std::string ca_file = {}, double timeout_seconds = TIMEOUT_SECONDS);
    API(const API&) = delete;
    API& operator=(const API&) = delete;

    Task<> init_session();
    Task<> guest_register();
    Task<> guest_login();
    Task<> refresh_token();
    Task<Record> login(std::string username, std::string password);
    Task<> logout();
    Task<Record> upgrade_with_email(std::string email, std::string password,
                                    std::string new_username = {});
    Task<Record> upgrade_with_phone(std::string phone, std::string code,
                                    std::string new_username = {});
    Task<Record> upgrade_with_google(std::string id_token, std::string new_username = {});
    Task<Record> change_username(std::string new_username);
    Task<Record> save_player_data(int score = -1, int level = -1, Record extra = Record::object());
    Task<Record> get_player_data();
    // The replay of a high score, for the backend to check by re-simulating it; a
    // backend without the endpoint answers 404, which changes nothing here.
    Task<Record> upload_replay(int score, std::string replay);
    // A new record: the score as save_player_data(score, 1) sends it, then, once the
    // backend has it, the run's replay (none when empty). The last answer.
    Task<Record> save_record(int score, std::string replay);
    Task<Record> get_leaderboard(int limit = 20, int page = 1);
    Task<Record> get_my_rank();
    Task<Record> get_my_referral_code();
    Task<Record> apply_referral_code(std::string code);
    // A JSON list.
    Task<Record> get_my_referrals();

    // Starts an operation and lets it run on its own; its result is dropped.
    void start(Task<Record> operation);

    Task<Answer> _request(std::string endpoint, std::string method, Record body, bool auth);
    Task<Answer> _post(std::string endpoint, Record body, bool auth = false);
    Task<Answer> _put(std::string endpoint, Record body, bool auth = false);
    Task<Answer> _http_get(std::string endpoint, bool auth = false);

    double timeout_seconds() const { return _timeout_seconds; }

    static bool is_success(const Record& record);
    // "data" when it is a record, else an empty record.
    static Record data_of(const Record& record);
    static Record data_of(Record&& record);
    // Spaces and control characters cut from both ends, then upper case.
    static std::string normalise_referral_code(const std::string& code);

private:
    // Larger answers are parsed on a thread of their own while frames run on: near
    // HttpClient::MAX_ANSWER_BYTES, parsing takes a tenth of a second.
    static constexpr std::size_t PARSE_ON_MAIN_THREAD_BYTES = 64u << 10;
    Task<Record> _parse(std::string body);
    // Stores the sign-in of a successful answer. A success whose data cannot be stored
    // becomes the client's own "parse error" record, and nothing changes.
    bool _store_sign_in(Answer& answer);
    Task<> _fall_back_to_new_guest(Answer answer);
    Task<Record> _upgrade(Record body, std::string new_username);

    SceneTree& _tree;
    Global& _global;
    ServerManager& _server;
    std::string _base_url;
    double _timeout_seconds;
    HttpClient _client;
};
