/*
 * Runs HTTPS requests for coroutines on the scene tree's frame hook, using one libcurl multi
 * handle. Awaiting a request either fails at once or suspends the coroutine; the first request
 * also starts loading the certificate authorities, and requests wait in _waiting until that is
 * done. Each poll admits the waiting ones, advances the transfers, moves finished ones to
 * _resuming and then resumes their coroutines. The client and an awaiter point at each other, so
 * whichever is destroyed first unhooks itself from the other.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/core/SceneTree.h"

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    Awaiter* awaiter = nullptr;
    std::string body;
    std::string received;
    std::size_t answer_bytes = 0;  // headers and body so far

    // The easy handle goes first because libcurl does not copy the header list and may refer to it
    // for as long as the handle exists.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    // libcurl ends the transfer with an error when a callback takes fewer bytes than
    // it was given.
    static std::size_t on_header(char*, std::size_t size, std::size_t count, void* self) {
        // Header bytes are counted but not kept, so an endless run of headers also meets the cap.
        return static_cast<Transfer*>(self)->_take(size * count) ? size * count : 0;
    }
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        if (!transfer._take(size * count)) return 0;
        transfer.received.append(data, size * count);
        return size * count;
    }

private:
    bool _take(std::size_t bytes) {
        answer_bytes += bytes;
        return answer_bytes <= MAX_ANSWER_BYTES;
    }
};

namespace {
// libcurl wants one global set-up per process before any handle exists.
void ensure_curl_global() {
    // The function-local static makes the set-up run once, however many clients are built.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

// Names under ".invalid" never resolve (RFC 6761), so no lookup is sent for them: a
// build with the default backend plays offline without touching the network.
bool never_resolves(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    char* host = nullptr;
    bool reserved = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
        std::string name(host);
        // A fully qualified name may end in a dot and host names ignore case, so "API.Invalid." is
        // reduced to "api.invalid" before the comparison. The suffix includes its dot, so
        // "notinvalid" does not match.
        while (!name.empty() && name.back() == '.')
            name.pop_back();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reserved = name == "invalid" ||
                   (name.size() > 8 && name.compare(name.size() - 8, 8, ".invalid") == 0);
    }
    curl_free(host);
    curl_url_cleanup(parsed);
    return reserved;
}

// Returns false for a method other than GET, POST and PUT, or when libcurl refuses an option. A
// body given with GET is not sent.
bool set_method(CURL* easy, const std::string& method, const std::string& body) {
    if (method == "GET") return curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    if (method != "POST" && method != "PUT") return false;
    // The body stays alive in the Transfer for the whole request.
    bool ok = curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(body.size())) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK;
    // Setting the post fields has already made this a POST; the custom request changes only the
    // verb and keeps the body handling.
    if (method == "PUT")
        ok = ok && curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT") == CURLE_OK;
    return ok;
}

// Where libcurl would read the system's authorities from.
std::string default_authorities_file() {
    CURL* easy = curl_easy_init();
    if (!easy) return {};
    char* file = nullptr;
    std::string found;
    if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &file) == CURLE_OK && file) found = file;
    curl_easy_cleanup(easy);
    return found;
}

// Runs on the loading thread. A bundle that cannot be read leaves the store empty,
// and every peer is then refused.
X509_STORE* load_authorities(const std::string& file) {
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    if (file.empty()) {
        X509_STORE_set_default_paths(store);
    } else {
        X509_STORE_load_file(store, file.c_str());
    }
    // OpenSSL queues errors per thread, and a failed load would leave entries that a later TLS
    // call on this thread could mistake for its own.
    ERR_clear_error();
    return store;
}

CURLcode use_authorities(CURL*, void* ssl_context, void* authorities) {
    // The set1 form takes a reference of its own, so the context can release the store while the
    // client keeps its reference until its destructor.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context),
                            static_cast<X509_STORE*>(authorities));
    return CURLE_OK;
}
}  // namespace

HttpClient::HttpClient(SceneTree& tree, std::string ca_file)
    : _tree(tree), _ca_file(std::move(ca_file)) {
    ensure_curl_global();
    _multi = curl_multi_init();
    _frame_hook = _tree.add_frame_hook([this](double) { poll(); }, true);
}

HttpClient::~HttpClient() {
    _tree.remove_frame_hook(_frame_hook);
    // Handles are detached from the multi handle before _transfers.clear() cleans them up, and the
    // multi handle itself goes last, the order libcurl asks for. Clearing the awaiters' pointers
    // keeps their destructors from calling into a client that is gone.
    for (auto& transfer : _transfers) {
        curl_multi_remove_handle(_multi, transfer->easy);
        if (transfer->awaiter) {
            transfer->awaiter->_client = nullptr;
            transfer->awaiter->_transfer = nullptr;
        }
    }
    _transfers.clear();
    for (Awaiter* awaiter : _waiting)
        awaiter->_client = nullptr;
    for (Awaiter* awaiter : _resuming) {
        if (awaiter) awaiter->_client = nullptr;
    }
    if (_multi) curl_multi_cleanup(_multi);
    // A load still under way is waited for, so that the store it produces is freed here as well.
    if (const auto loading = _loading.wait_to_finish()) _authorities = *loading;
    X509_STORE_free(_authorities);
}

HttpClient::Awaiter HttpClient::send(Request request) {
    return Awaiter(*this, std::move(request));
}

// True means a later poll will resume the awaiter; false means the request could not start and
// await_suspend answers at once. The awaiter's address is stored, so it must stay in place while
// the request is pending.
bool HttpClient::_start(Awaiter& awaiter) {
    if (!_multi) return false;
    if (_authorities_loaded) return _authorities && _begin_transfer(awaiter);
    if (!_loading.is_started() && !_begin_loading_authorities()) return false;
    _waiting.push_back(&awaiter);
    return true;
}

bool HttpClient::_begin_loading_authorities() {
    std::string file = _ca_file.empty() ? default_authorities_file() : _ca_file;
    if (_loading.start([file = std::move(file)] { return load_authorities(file); })) return true;
    // No thread to spare: read them here, once.
    _authorities = load_authorities(file);
    _authorities_loaded = true;
    return _authorities != nullptr;
}

// Starts the requests that waited for the authorities, once they are in.
void HttpClient::_admit_waiting() {
    if (_waiting.empty()) return;
    if (!_authorities_loaded) {
        // While the loading thread runs, this returns at once, so the frame is not held up and the
        // requests wait for another poll.
        if (_loading.is_alive()) return;
        _authorities = _loading.wait_to_finish().value_or(nullptr);
        _authorities_loaded = true;
    }
    // The list is emptied before the loop. A request that cannot start gets its answer here but is
    // resumed at the end of the same poll, together with the finished ones.
    for (Awaiter* awaiter : std::exchange(_waiting, {})) {
        if (_authorities && _begin_transfer(*awaiter)) continue;
        awaiter->_response = Response{Result::CANT_START, 0, {}};
        _resuming.push_back(awaiter);
    }
}

bool HttpClient::_begin_transfer(Awaiter& awaiter) {
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (!transfer->easy) return false;
    const Request& request = awaiter._request;
    transfer->body = request.body;
    for (const std::string& header : request.headers) {
        // A failed append returns null and leaves the old list intact, so the result is checked
        // before it replaces the pointer; the Transfer still frees the old list.
        curl_slist* grown = curl_slist_append(transfer->headers, header.c_str());
        if (!grown) return false;
        transfer->headers = grown;
    }
    CURL* easy = transfer->easy;
    // libcurl reads a timeout of 0 as no limit, so at least 1 ms is passed: 2.5 seconds gives
    // 2500, while 0.0004 would round to 0 and becomes 1.
    const long timeout_ms = std::max(1L, std::lround(request.timeout_seconds * 1000.0));
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    // Another scheme, such as plain http, makes the transfer fail. Redirects are not followed, so
    // a 3xx answer comes back as an ordinary status.
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // libcurl reads no authorities of its own; the ones loaded once are handed to
    // every connection's TLS context.
    ok = ok && curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, use_authorities) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, _authorities) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms) == CURLE_OK;
    // Keeps libcurl from using signals for its timeouts, which do not mix well with other threads
    // such as the loading one.
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers) == CURLE_OK;
    // A stated length beyond the cap fails at once; one not stated, when reached.
    ok = ok && curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(MAX_ANSWER_BYTES)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Transfer::on_header) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Transfer::on_body) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get()) == CURLE_OK;
    ok = ok && set_method(easy, request.method, transfer->body);
    ok = ok && curl_multi_add_handle(_multi, easy) == CURLM_OK;
    if (!ok) return false;
    // The two are linked only once everything has succeeded. On an earlier return the unique_ptr
    // frees the handle and headers, and the awaiter holds no pointer to them.
    transfer->awaiter = &awaiter;
    awaiter._transfer = transfer.get();
    _transfers.push_back(std::move(transfer));
    return true;
}

void HttpClient::_cancel(Awaiter& awaiter) {
    // The entry is set to null, not erased, because poll may be walking this list by index when a
    // resumed coroutine destroys another awaiter. An awaiter whose request has finished has no
    // transfer left and needs nothing more.
    std::replace(_resuming.begin(), _resuming.end(), &awaiter, static_cast<Awaiter*>(nullptr));
    std::erase(_waiting, &awaiter);
    Transfer* transfer = awaiter._transfer;
    if (!transfer) return;
    awaiter._transfer = nullptr;
    curl_multi_remove_handle(_multi, transfer->easy);
    std::erase_if(_transfers, [transfer](const auto& owned) { return owned.get() == transfer; });
}

void HttpClient::poll() {
    if (_transfers.empty() && _waiting.empty()) return;
    // Admission comes first, so a request let in here already makes progress in this poll.
    _admit_waiting();
    if (!_transfers.empty()) {
        int running = 0;
        curl_multi_perform(_multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            const auto found = std::find_if(
                _transfers.begin(), _transfers.end(),
                [&](const auto& owned) { return owned->easy == message->easy_handle; });
            if (found == _transfers.end()) continue;
            // The result is passed by value because _finish removes the handle from the multi
            // handle, after which libcurl no longer keeps the message valid.
            _finish(**found, message->data.result);
        }
    }
    // Resume only after the message loop: a resumed coroutine may start or cancel
    // other requests.
    for (std::size_t i = 0; i < _resuming.size(); ++i) {
        Awaiter* awaiter = _resuming[i];
        if (!awaiter) continue;
        _resuming[i] = nullptr;
        // The handle is taken out before resuming, since the coroutine may destroy the awaiter as
        // it runs on; the awaiter is not touched afterwards.
        const std::coroutine_handle<> handle = std::exchange(awaiter->_handle, {});
        handle.resume();
    }
    _resuming.clear();
}

void HttpClient::_finish(Transfer& transfer, int curl_code) {
    Awaiter* awaiter = transfer.awaiter;
    curl_multi_remove_handle(_multi, transfer.easy);
    Response response;
    const auto code = static_cast<CURLcode>(curl_code);
    // OK means that an answer arrived, whatever its status: a 404 is OK with status 404. An answer
    // over the size cap ends as CONNECTION_FAILED, and the part received is dropped with the
    // transfer.
    if (code == CURLE_OK) {
        response.result = Result::OK;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(transfer.received);
    } else {
        response.result =
            code == CURLE_OPERATION_TIMEDOUT ? Result::TIMEOUT : Result::CONNECTION_FAILED;
    }
    Transfer* finished = &transfer;
    // This destroys the transfer that the parameter refers to, so the awaiter and the body were
    // taken from it beforehand.
    std::erase_if(_transfers, [finished](const auto& owned) { return owned.get() == finished; });
    if (!awaiter) return;
    awaiter->_transfer = nullptr;
    awaiter->_response = std::move(response);
    _resuming.push_back(awaiter);
}

// Returning false lets the coroutine continue at once with the response set here; returning true
// leaves it suspended until poll resumes it.
bool HttpClient::Awaiter::await_suspend(std::coroutine_handle<> awaiting) {
    if (never_resolves(_request.url)) {
        _response = Response{Result::CONNECTION_FAILED, 0, {}};
        return false;
    }
    // The handle is stored before _start, so that an accepted request already has what poll needs
    // to resume it.
    _handle = awaiting;
    if (_client && _client->_start(*this)) return true;
    _handle = {};
    _response = Response{Result::CANT_START, 0, {}};
    return false;
}

HttpClient::Awaiter::~Awaiter() {
    // Destroying a suspended coroutine destroys its awaiter, which cancels the request, so poll
    // cannot resume a frame that is gone.
    if (_client) _client->_cancel(*this);
}
