#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

// A throw-away PostgreSQL cluster from Debian's postgresql package: initdb into a
// temporary folder, then pg_ctl start with no TCP port, only a Unix socket in that
// folder. PostgreSQL refuses to run as root, so under root the cluster belongs to
// `nobody`. Stopped at once ("immediate") and removed when the object goes.
class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Why there is no cluster (no postgresql installed, initdb failed); empty when up.
    const std::string& problem() const { return _problem; }
    // postgresql:///postgres?host=<socket folder>&user=zarvel
    std::string url() const;

private:
    bool _run(const std::string& program, const std::vector<std::string>& arguments);

    TempDir _folder;
    std::filesystem::path _bin;
    std::string _problem;
    bool _started = false;
};
