#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// A request's JSON body, read with the server's limits, and its fields read with their
// types checked. The first problem found is kept as a message that names the field.
class RequestBody {
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::size_t MAX_BYTES = 64 * 1024;
    static constexpr int MAX_DEPTH = 32;
    // A text field longer than this is refused unless the field sets its own bound.
    static constexpr std::size_t MAX_TEXT_BYTES = 256;

    // An empty body reads as an empty record; anything but a record is a problem.
    static RequestBody parse(std::string_view text, std::size_t max_bytes = MAX_BYTES);
    // The fields of a record already read (a query's, say).
    explicit RequestBody(Json record) : _record(std::move(record)) {}

    bool ok() const { return _problem.empty(); }
    const std::string& problem() const { return _problem; }
    // Whether the problem is the size, which has its own status.
    bool too_large() const { return _too_large; }

    bool has(const char* key) const;
    // Text of at most `max_bytes` bytes; "" and a problem when absent and required.
    std::string text(const char* key, bool required = true, std::size_t max_bytes = MAX_TEXT_BYTES);
    // A whole number within [minimum, maximum]; nothing when absent.
    std::optional<std::int64_t> integer(const char* key, std::int64_t minimum,
                                        std::int64_t maximum);
    // A record; nothing when absent.
    std::optional<Json> record(const char* key);

private:
    RequestBody() = default;
    const Json* _field(const char* key) const;
    void _fail(std::string problem);

    Json _record = Json::object();
    std::string _problem;
    bool _too_large = false;
};
