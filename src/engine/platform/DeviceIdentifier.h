#pragma once

#include <filesystem>
#include <string>

// The platform's unique identifier of this machine.
class DeviceIdentifier {
public:
    static constexpr const char* MACHINE_ID_PATH = "/etc/machine-id";

    // The machine id when the file holds one; otherwise a fresh random id, kept
    // nowhere, so a caller that needs it again must store what it derives from it.
    static std::string read(const std::filesystem::path& machine_id_path = MACHINE_ID_PATH);
    // 32 random hexadecimal digits.
    static std::string random_id();
};
