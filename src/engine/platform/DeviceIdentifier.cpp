/*
 * Turns the first line of a text file into a machine identifier, stripped of surrounding
 * whitespace, and falls back to random hex digits when that yields nothing.
 */
#include "engine/platform/DeviceIdentifier.h"

#include <openssl/rand.h>

#include <array>
#include <fstream>
#include <random>

namespace {
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
}  // namespace

std::string DeviceIdentifier::read(const std::filesystem::path& machine_id_path) {
    std::ifstream file(machine_id_path);
    std::string line;
    if (file && std::getline(file, line)) {
        std::string id = trimmed(line);
        // A file that cannot be opened, an empty one and a blank first line all end in the random
        // fallback.
        if (!id.empty()) return id;
    }
    return random_id();
}

std::string DeviceIdentifier::random_id() {
    std::array<unsigned char, 16> bytes{};
    // RAND_bytes returns 1 on success; otherwise std::random_device overwrites the whole array.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        std::random_device device;
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string id;
    id.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        // High nibble first, so 0x3a becomes "3a".
        id.push_back(DIGITS[byte >> 4]);
        id.push_back(DIGITS[byte & 0x0f]);
    }
    return id;
}
