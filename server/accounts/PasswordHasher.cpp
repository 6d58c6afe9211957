/*
 * Hashes and checks passwords with libsodium, each call holding one of the hasher's shared slots
 * while it computes.
 */
#include "server/accounts/PasswordHasher.h"

#include <sodium.h>

namespace {
class Slot {
public:
    // Blocks until a slot is free; the destructor gives it back on every return path, failures
    // included.
    explicit Slot(std::counting_semaphore<>& slots) : _slots(slots) { _slots.acquire(); }
    ~Slot() { _slots.release(); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    std::counting_semaphore<>& _slots;
};
}  // namespace

std::optional<std::string> PasswordHasher::hash(const std::string& password) {
    const Slot slot(_slots);
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            encoded, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(encoded);
}

bool PasswordHasher::verify(const std::string& password, const std::string& encoded) {
    if (encoded.empty()) return false;
    const Slot slot(_slots);
    // The salt and cost are read from the encoded text, so hashes made at another cost still
    // verify.
    return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}
