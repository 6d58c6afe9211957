/*
 * Creates a private PostgreSQL cluster, starts it and stops it again by running the installed
 * server programs. The constructor goes through its steps in order and stops at the first failure,
 * leaving the reason in `_problem`. Each PostgreSQL program goes through `_run`, which switches to
 * an unprivileged user when the tests run as root.
 */
#include "support/PostgresCluster.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "support/RunBinary.h"

namespace {
constexpr const char* UNPRIVILEGED_USER = "nobody";

// The newest server of /usr/lib/postgresql/<version>/bin.
std::filesystem::path server_programs() {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // With the error code given, a missing folder makes the loop end at once instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        if (std::filesystem::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path());
    }
    if (found.empty()) return {};
    // Compared as numbers, since as text "9" would come after "16". Each folder name must start
    // with a number, or stoi throws.
    std::sort(found.begin(), found.end(), [](const auto& left, const auto& right) {
        return std::stoi(left.filename().string()) < std::stoi(right.filename().string());
    });
    return found.back() / "bin";
}
}  // namespace

PostgresCluster::PostgresCluster() : _bin(server_programs()) {
    if (_bin.empty()) {
        _problem = "PostgreSQL's server programs are not installed (Debian package postgresql)";
        return;
    }
    // initdb runs as the other user and must be able to create the data folder in here.
    if (geteuid() == 0) {
        std::error_code error;
        std::filesystem::permissions(_folder.path(), std::filesystem::perms::all, error);
        run_binary({"-R", UNPRIVILEGED_USER, _folder.path().string()}, {.program = "/bin/chown"});
    }
    const std::string data = (_folder.path() / "data").string();
    if (!_run("initdb", {"-D", data, "--username=zarvel", "--auth=trust", "--no-sync",
                         "--encoding=UTF8", "--locale=C"})) {
        _problem = "initdb failed";
        return;
    }
    // An empty address list means no TCP, so clusters running side by side can't clash over a
    // port.
    const std::string options =
        "-c listen_addresses='' -c unix_socket_directories='" + _folder.path().string() + "'";
    // -w waits until the server accepts connections, for up to 60 seconds, so the URL works once
    // the constructor returns.
    if (!_run("pg_ctl", {"-D", data, "-l", (_folder.path() / "log").string(), "-w", "-t", "60",
                         "-o", options, "start"})) {
        _problem = "pg_ctl could not start the cluster";
        return;
    }
    _started = true;
}

PostgresCluster::~PostgresCluster() {
    // Waits for the stop, because the folder is removed right after this body.
    if (_started)
        _run("pg_ctl", {"-D", (_folder.path() / "data").string(), "-m", "immediate", "-w", "stop"});
}

std::string PostgresCluster::url() const {
    // A host that starts with a slash makes libpq look for a Unix socket in that folder.
    return "postgresql:///postgres?host=" + _folder.path().string() + "&user=zarvel";
}

bool PostgresCluster::_run(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string path = (_bin / program).string();
    RunOptions options;
    if (geteuid() != 0) {
        options.program = path;
        return run_binary(arguments, options).exit_code == 0;
    }
    options.program = "/usr/sbin/runuser";
    // The "--" keeps runuser from reading the program's own options, such as -D.
    std::vector<std::string> as_user = {"-u", UNPRIVILEGED_USER, "--", path};
    as_user.insert(as_user.end(), arguments.begin(), arguments.end());
    return run_binary(as_user, options).exit_code == 0;
}
