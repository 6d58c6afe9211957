/*
 * Turns the command line into a ServerOptions by walking flag and value pairs over the defaults,
 * and stops at the first bad one with the reason in "error". Numbers and the listen address go
 * through two small readers that report whether the text was acceptable. The data folder is
 * settled last, since its default is looked up only when no flag gave one.
 */
#include "server/app/ServerOptions.h"

#include <charconv>

#include "engine/platform/DataDir.h"

namespace {
// The whole text must be one number: from_chars stops at the first character it cannot use, so
// "12x" ends early and is refused. On failure "value" keeps what it held.
template <typename Number>
bool read_number(const std::string& text, Number& value, Number minimum, Number maximum) {
    Number parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    if (parsed < minimum || parsed > maximum) return false;
    value = parsed;
    return true;
}

// "host:port", "[v6 address]:port".
bool read_listen(const std::string& text, std::string& host, int& port) {
    // The last colon splits, so the colons inside a v6 address stay with the host: "[::1]:8443"
    // gives host "::1" and port 8443.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string name = text.substr(0, colon);
    if (name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    // Port 0 takes any free port; the listening line names it.
    if (name.empty() || !read_number(text.substr(colon + 1), port, 0, 65535)) return false;
    host = name;
    return true;
}
}  // namespace

const char* ServerOptions::usage() {
    return "usage: zarvel-server [--listen ADDRESS:PORT] [--data DIR] "
           "[--database postgresql://...] [--address-rate N] [--token-rate N] [--threads N] "
           "[--replay-workers N] [--replay-seconds N]";
}

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& arguments,
                                                  std::string& error) {
    ServerOptions options;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& flag = arguments[at];
        if (at + 1 >= arguments.size()) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        // This takes the value as well, so the loop's own step lands on the next flag. A flag
        // given twice keeps its later value.
        const std::string& value = arguments[++at];
        bool good = true;
        if (flag == "--listen") {
            good = read_listen(value, options.host, options.port);
        } else if (flag == "--data") {
            options.data_directory = value;
            good = !value.empty();
        } else if (flag == "--database") {
            options.database_url = value;
            good = value.rfind("postgresql://", 0) == 0 || value.rfind("postgres://", 0) == 0;
        } else if (flag == "--address-rate") {
            // The bounds are written as doubles because read_number deduces one type from all
            // three numeric arguments.
            good = read_number(value, options.address_rate, 0.0, 1e9);
        } else if (flag == "--token-rate") {
            good = read_number(value, options.token_rate, 0.0, 1e9);
        } else if (flag == "--threads") {
            good = read_number(value, options.threads, 1, 4096);
        } else if (flag == "--replay-workers") {
            good = read_number(value, options.replay_workers, 0, 64);
        } else if (flag == "--replay-seconds") {
            good = read_number(value, options.replay_seconds, 1, 3600);
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (!good) {
            // A database URL may hold a password; it is never repeated.
            error = "bad value for " + flag + (flag == "--database" ? "" : ": " + value);
            return std::nullopt;
        }
    }
    if (options.data_directory.empty()) {
        options.data_directory = DataDir::locate("zarvel-server");
        if (options.data_directory.empty()) {
            error = "no data folder: pass --data DIR";
            return std::nullopt;
        }
    }
    return options;
}
