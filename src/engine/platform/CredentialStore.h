#pragma once

#include <map>
#include <string>

typedef struct _GMainContext GMainContext;

// Secrets kept in the desktop's Secret Service (libsecret), one entry per name,
// scoped to the application. When no service answers, entries live in memory only
// for this run (never in a plain file), and the first secret stored then says so on
// stdout.
class CredentialStore {
public:
    enum class Backend { SECRET_SERVICE, MEMORY };
    // Bounds every call, so a service that never answers (or waits on a prompt no
    // one can see) cannot hang the game.
    static constexpr int CALL_TIMEOUT_MS = 2000;

    explicit CredentialStore(Backend backend = Backend::SECRET_SERVICE,
                             std::string application = "zarvel");
    ~CredentialStore();
    CredentialStore(const CredentialStore&) = delete;
    CredentialStore& operator=(const CredentialStore&) = delete;

    // An absent entry reads as empty text.
    std::string get(const std::string& entry);
    // An empty value removes the entry.
    void set(const std::string& entry, const std::string& value);
    void remove(const std::string& entry) { set(entry, {}); }
    // Stores a value only where it outlives the run: false, storing nothing and saying
    // nothing, when there is no such store (or it fails now and the store falls back).
    bool store_persistently(const std::string& entry, const std::string& value);

    // False once the store has fallen back to memory.
    bool persistent() const { return _backend == Backend::SECRET_SERVICE; }

private:
    bool _lookup(const std::string& entry, std::string& value);
    bool _store(const std::string& entry, const std::string& value);
    bool _clear(const std::string& entry);
    void _fall_back();
    void _announce_memory_only(const std::string& value);

    Backend _backend;
    std::string _application;
    GMainContext* _context = nullptr;
    bool _notice_pending = false;
    // Mirrors every value read or written, so a fall-back keeps what this run knows.
    std::map<std::string, std::string> _memory;
};
