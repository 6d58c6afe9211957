#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The server's own certificate authority and the certificate it signs for the server,
// kept in the data folder: ca.pem is what clients trust, the keys are readable by the
// owner alone. Made on the first start; the server certificate is made again when it
// runs out or does not name the host the server listens on.
class ServerCertificates {
public:
    static std::optional<ServerCertificates> ensure(const std::filesystem::path& directory,
                                                    const std::string& host);

    std::filesystem::path ca_file;
    std::filesystem::path certificate_file;
    std::filesystem::path key_file;
};
