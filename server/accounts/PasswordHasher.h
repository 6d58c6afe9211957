#pragma once

#include <optional>
#include <semaphore>
#include <string>

// Argon2id through libsodium, at its "interactive" cost (64 MiB, 2 passes). Hashing
// is slow and large on purpose, so only a few run at once: a burst of sign-ins waits
// instead of taking the machine's memory.
class PasswordHasher {
public:
    static constexpr std::size_t MIN_LENGTH = 8;
    static constexpr std::size_t MAX_BYTES = 128;

    // The encoded hash (algorithm, cost, salt and digest in one text); nothing when
    // libsodium runs out of memory.
    std::optional<std::string> hash(const std::string& password);
    bool verify(const std::string& password, const std::string& encoded);

private:
    std::counting_semaphore<> _slots{4};
};
