#include "engine/platform/CredentialStore.h"

#include <libsecret/secret.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
const SecretSchema* schema() {
    static const SecretSchema value = {"org.zarvel.Credential",
                                       SECRET_SCHEMA_NONE,
                                       {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

// Without a session bus GLib would try to autolaunch one (and with it a keyring
// daemon that outlives the game); only talk to a bus that is already there.
bool session_bus_present() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored);
}

// One asynchronous libsecret call driven on the store's own context until it ends
// or its time-out cancels it.
struct PendingCall {
    bool done = false;
    bool ok = false;
    std::string value;
    bool found = false;
};

gboolean cancel_on_timeout(gpointer cancellable) {
    g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
    return G_SOURCE_REMOVE;
}

template <typename Start>
bool run_call(GMainContext* context, PendingCall& call, Start&& start) {
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    GSource* timeout = g_timeout_source_new(CredentialStore::CALL_TIMEOUT_MS);
    g_source_set_callback(timeout, cancel_on_timeout, cancellable, nullptr);
    g_source_attach(timeout, context);
    start(cancellable);
    while (!call.done)
        g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    return call.ok;
}

void on_lookup(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    auto& call = *static_cast<PendingCall*>(data);
    GError* error = nullptr;
    gchar* password = secret_password_lookup_finish(result, &error);
    call.ok = error == nullptr;
    if (password) {
        call.found = true;
        call.value = password;
        secret_password_free(password);
    }
    if (error) g_error_free(error);
    call.done = true;
}

void on_store(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    auto& call = *static_cast<PendingCall*>(data);
    GError* error = nullptr;
    call.ok = secret_password_store_finish(result, &error) && error == nullptr;
    if (error) g_error_free(error);
    call.done = true;
}

void on_clear(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    auto& call = *static_cast<PendingCall*>(data);
    GError* error = nullptr;
    secret_password_clear_finish(result, &error);  // false with no error: nothing to clear
    call.ok = error == nullptr;
    if (error) g_error_free(error);
    call.done = true;
}
}  // namespace

CredentialStore::CredentialStore(Backend backend, std::string application)
    : _backend(backend), _application(std::move(application)) {
    if (_backend != Backend::SECRET_SERVICE) return;
    if (!session_bus_present()) {
        _fall_back();
        return;
    }
    _context = g_main_context_new();
}

CredentialStore::~CredentialStore() {
    if (_context) g_main_context_unref(_context);
}

std::string CredentialStore::get(const std::string& entry) {
    if (persistent()) {
        std::string value;
        if (_lookup(entry, value)) {
            _memory[entry] = value;
            return value;
        }
        _fall_back();
    }
    const auto found = _memory.find(entry);
    return found == _memory.end() ? std::string() : found->second;
}

void CredentialStore::set(const std::string& entry, const std::string& value) {
    if (value.empty()) {
        _memory.erase(entry);
    } else {
        _memory[entry] = value;
    }
    if (!persistent()) {
        _announce_memory_only(value);
        return;
    }
    const bool ok = value.empty() ? _clear(entry) : _store(entry, value);
    if (!ok) {
        _fall_back();
        _announce_memory_only(value);
    }
}

bool CredentialStore::store_persistently(const std::string& entry, const std::string& value) {
    if (!persistent() || value.empty()) return false;
    if (!_store(entry, value)) {
        _fall_back();
        return false;
    }
    _memory[entry] = value;
    return true;
}

bool CredentialStore::_lookup(const std::string& entry, std::string& value) {
    PendingCall call;
    const bool ok = run_call(_context, call, [&](GCancellable* cancellable) {
        secret_password_lookup(schema(), cancellable, on_lookup, &call, "application",
                               _application.c_str(), "entry", entry.c_str(), nullptr);
    });
    if (ok) value = call.found ? call.value : std::string();
    return ok;
}

bool CredentialStore::_store(const std::string& entry, const std::string& value) {
    PendingCall call;
    const std::string label = _application + " " + entry;
    return run_call(_context, call, [&](GCancellable* cancellable) {
        secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                              cancellable, on_store, &call, "application", _application.c_str(),
                              "entry", entry.c_str(), nullptr);
    });
}

bool CredentialStore::_clear(const std::string& entry) {
    PendingCall call;
    return run_call(_context, call, [&](GCancellable* cancellable) {
        secret_password_clear(schema(), cancellable, on_clear, &call, "application",
                              _application.c_str(), "entry", entry.c_str(), nullptr);
    });
}

void CredentialStore::_fall_back() {
    if (_backend == Backend::SECRET_SERVICE) _notice_pending = true;
    _backend = Backend::MEMORY;
}

void CredentialStore::_announce_memory_only(const std::string& value) {
    // Said once, and only when there is something that will be lost: a run that never
    // signs in (the scripted modes) prints nothing.
    if (!_notice_pending || value.empty()) return;
    _notice_pending = false;
    std::puts("No credential store is available: sign-in will not persist after this run");
    std::fflush(stdout);
}
