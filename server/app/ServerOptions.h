#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The command line of zarvel-server:
//   --listen ADDRESS:PORT   where to accept HTTPS (default 127.0.0.1:8443)
//   --data DIR              certificates and the SQLite file
//                           (default $XDG_DATA_HOME/zarvel-server)
//   --database URL          postgresql://... instead of SQLite
//   --address-rate N        requests per second per client address (0: no limit)
//   --token-rate N          requests per second per access token (0: no limit)
//   --threads N             connections served at once
//   --replay-workers N      replays checked at once (0: none)
//   --replay-seconds N      CPU seconds a replay's check may take
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8443;
    std::filesystem::path data_directory;
    std::string database_url;
    double address_rate = 50;
    double token_rate = 10;
    int threads = 256;
    int replay_workers = 2;
    int replay_seconds = 20;

    // Nothing, and the reason in `error`, for a bad command line.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& arguments,
                                              std::string& error);
    static const char* usage();
};
