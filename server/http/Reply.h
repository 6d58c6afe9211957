#pragma once

#include <nlohmann/json.hpp>
#include <string>

// One answer in the envelope the game reads: "success", then "data" on success, or a
// "message" for people and an "error" code for programs on failure.
struct Reply {
    using Json = nlohmann::ordered_json;

    int status = 200;
    Json body;

    static Reply ok(Json data = Json::object());
    static Reply failure(int status, const char* error, std::string message);

    static Reply bad_request(std::string message) {
        return failure(400, "bad_request", std::move(message));
    }
    static Reply storage_failure() {
        return failure(500, "storage", "the server cannot reach its storage; try again later");
    }
};
