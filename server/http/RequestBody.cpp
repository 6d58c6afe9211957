/*
 * Parses a body into a record once, then lets handlers draw typed fields from it. Problems are
 * collected rather than thrown: a reader that meets a bad field returns an empty value and notes
 * why, so a handler can read several fields and test ok() once afterwards.
 */
#include "server/http/RequestBody.h"

#include <cmath>

RequestBody RequestBody::parse(std::string_view text, std::size_t max_bytes) {
    RequestBody body;
    if (text.size() > max_bytes) {
        body._fail("the request body is larger than " + std::to_string(max_bytes / 1024) + " KiB");
        body._too_large = true;
        return body;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return body;
    bool too_deep = false;
    // Runs during parsing, so a deeply nested body is discarded as it is read instead of being
    // built in full.
    const auto watch_depth = [&too_deep](int depth, Json::parse_event_t, Json&) {
        if (depth > MAX_DEPTH) too_deep = true;
        return !too_deep;
    };
    Json parsed = Json::parse(text.begin(), text.end(), watch_depth, false);
    // Tested first because stopping for depth can also leave a discarded result, which would be
    // reported as invalid JSON.
    if (too_deep) {
        body._fail("the request nests deeper than 32 levels");
    } else if (parsed.is_discarded()) {
        body._fail("the request body is not valid JSON");
    } else if (!parsed.is_object()) {
        body._fail("the request body must be a JSON record");
    } else {
        body._record = std::move(parsed);
    }
    return body;
}

const RequestBody::Json* RequestBody::_field(const char* key) const {
    // A field set to null counts as absent, for has() and the typed readers alike.
    const auto found = _record.find(key);
    if (found == _record.end() || found->is_null()) return nullptr;
    return &*found;
}

void RequestBody::_fail(std::string problem) {
    // Later problems are often consequences of the first, so they do not replace it.
    if (_problem.empty()) _problem = std::move(problem);
}

bool RequestBody::has(const char* key) const {
    return _field(key) != nullptr;
}

std::string RequestBody::text(const char* key, bool required, std::size_t max_bytes) {
    const Json* field = _field(key);
    if (!field) {
        if (required) _fail(std::string("\"") + key + "\" is missing");
        return {};
    }
    if (!field->is_string()) {
        _fail(std::string("\"") + key + "\" must be text");
        return {};
    }
    const auto& value = field->get_ref<const std::string&>();
    // The bound counts bytes of UTF-8, so text with accented letters reaches it in fewer
    // characters.
    if (value.size() > max_bytes) {
        _fail(std::string("\"") + key + "\" is too long");
        return {};
    }
    return value;
}

std::optional<std::int64_t> RequestBody::integer(const char* key, std::int64_t minimum,
                                                 std::int64_t maximum) {
    const Json* field = _field(key);
    if (!field) return std::nullopt;
    std::optional<std::int64_t> value;
    // Compared while still unsigned: 18446744073709551615 would turn into -1 if it were converted
    // first, and could then pass a range that allows -1.
    if (field->is_number_unsigned()) {
        const auto number = field->get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(maximum))
            value = static_cast<std::int64_t>(number);
    } else if (field->is_number_integer()) {
        value = field->get<std::int64_t>();
    } else if (field->is_number_float()) {
        // 12.0 is twelve; 12.5, infinity and numbers past the range are not.
        const double number = field->get<double>();
        // The range is tested before the conversion, since converting a double that does not fit
        // the integer type is undefined.
        if (std::isfinite(number) && number == std::floor(number) &&
            number >= static_cast<double>(minimum) && number <= static_cast<double>(maximum))
            value = static_cast<std::int64_t>(number);
    } else {
        _fail(std::string("\"") + key + "\" must be a number");
        return std::nullopt;
    }
    // An empty value here means the number was present but unusable, so it is a problem, unlike
    // the absent field above.
    if (!value || *value < minimum || *value > maximum) {
        _fail(std::string("\"") + key + "\" must be a whole number from " +
              std::to_string(minimum) + " to " + std::to_string(maximum));
        return std::nullopt;
    }
    return value;
}

std::optional<RequestBody::Json> RequestBody::record(const char* key) {
    const Json* field = _field(key);
    if (!field) return std::nullopt;
    if (!field->is_object()) {
        _fail(std::string("\"") + key + "\" must be a record");
        return std::nullopt;
    }
    // Returns a copy, which the caller may change or keep after this body is gone.
    return *field;
}
