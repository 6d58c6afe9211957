/*
 * Keeps a private certificate authority and a server certificate signed by it as PEM files in one
 * directory, making what cannot be loaded. ensure loads the authority first, since its key signs
 * the server certificate, then tests the stored server pair and returns at once if it still
 * serves. Otherwise it makes a fresh key and certificate and writes both. OpenSSL objects travel
 * in unique_ptr wrappers, null stands for a failed read or creation, and a failed write ends in
 * nullopt.
 */
#include "server/app/ServerCertificates.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "engine/platform/AtomicFileWriter.h"

namespace {
constexpr long CA_DAYS = 3650;
constexpr long SERVER_DAYS = 397;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// Null covers both a file that cannot be opened and one that cannot be parsed; ensure treats the
// two alike. decltype does not run the call, so nothing is read before the open is checked.
template <typename Read>
auto read_pem(const std::filesystem::path& file, Read read) {
    FILE* handle = std::fopen(file.c_str(), "r");
    decltype(read(handle)) value = nullptr;
    if (handle) {
        value = read(handle);
        std::fclose(handle);
    }
    return value;
}

Key read_key(const std::filesystem::path& file) {
    return Key(read_pem(
        file, [](FILE* handle) { return PEM_read_PrivateKey(handle, nullptr, nullptr, nullptr); }));
}

Certificate read_certificate(const std::filesystem::path& file) {
    return Certificate(read_pem(
        file, [](FILE* handle) { return PEM_read_X509(handle, nullptr, nullptr, nullptr); }));
}

// The whole PEM text is built in memory first, so a failed encoding never touches the file. The
// bytes belong to the BIO, which is why it is freed only after the write.
template <typename Write>
bool write_pem(const std::filesystem::path& file, bool secret, Write write) {
    BIO* memory = BIO_new(BIO_s_mem());
    const bool written = memory && write(memory) == 1;
    char* bytes = nullptr;
    const long size = written ? BIO_get_mem_data(memory, &bytes) : 0;
    // The writer's temporary file is the owner's alone; only public files open up.
    const bool saved =
        written && AtomicFileWriter::system().write(
                       file, std::string_view(bytes, static_cast<std::size_t>(size)));
    BIO_free(memory);
    return saved && (secret || ::chmod(file.c_str(), 0644) == 0);
}

// The context gives OpenSSL both certificates, from which the values "hash" and "keyid" are
// computed. X509_add_ext stores a copy, so the extension is freed here whether or not it was
// added.
bool add_extension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool is_address(const std::string& host) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
           inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

// Loopback always; the listening host, and the machine's name when it listens on
// every interface.
std::string alt_names(const std::string& host) {
    std::string names = "DNS:localhost,IP:127.0.0.1,IP:::1";
    if (host == "0.0.0.0" || host == "::") {
        char machine[256] = {};
        if (gethostname(machine, sizeof machine - 1) == 0 && machine[0])
            names += std::string(",DNS:") + machine;
    } else if (!host.empty() && host != "localhost" && host != "127.0.0.1" && host != "::1") {
        names += (is_address(host) ? ",IP:" : ",DNS:") + host;
    }
    return names;
}

// A null issuer makes a self-signed authority, and host is then unused; otherwise the issuer's key
// signs a server certificate for host. The result is null when an extension or the signature
// fails.
Certificate make_certificate(const char* common_name, EVP_PKEY* key, X509* issuer,
                             EVP_PKEY* issuer_key, long days, const std::string& host) {
    Certificate certificate(X509_new());
    X509* made = certificate.get();
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial below 2^127, so it fits 16 bytes in DER without a
    // leading zero.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(made));
    BN_free(number);
    X509_set_version(made, 2);
    // An hour in the past, so a client whose clock runs a little behind accepts a new certificate.
    X509_gmtime_adj(X509_getm_notBefore(made), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made), days * 24 * 3600);
    X509_set_pubkey(made, key);
    X509_NAME* name = X509_get_subject_name(made);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    X509* signer = issuer ? issuer : made;
    X509_set_issuer_name(made, X509_get_subject_name(signer));
    const bool authority = issuer == nullptr;
    // The authority needs its own key identifier because "keyid" copies it into the server
    // certificate. The public key must already be set, as "hash" digests it.
    const bool extended =
        authority
            ? add_extension(made, signer, NID_basic_constraints, "critical,CA:TRUE") &&
                  add_extension(made, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                  add_extension(made, signer, NID_subject_key_identifier, "hash")
            : add_extension(made, signer, NID_basic_constraints, "critical,CA:FALSE") &&
                  add_extension(made, signer, NID_ext_key_usage, "serverAuth") &&
                  add_extension(made, signer, NID_subject_alt_name, alt_names(host)) &&
                  add_extension(made, signer, NID_authority_key_identifier, "keyid");
    // Signing comes last, since the signature covers the fields and extensions set above.
    if (!extended || X509_sign(made, issuer_key, EVP_sha256()) == 0) return nullptr;
    return certificate;
}

bool still_good(X509* certificate, const std::string& host) {
    if (!certificate) return false;
    // A day's margin, so a certificate never runs out while a client checks it.
    std::time_t tomorrow = std::time(nullptr) + 24 * 3600;
    // X509_cmp_time returns 0 for a date it cannot read, which counts as expired here. A
    // certificate with 20 hours left is replaced too.
    if (X509_cmp_time(X509_get0_notAfter(certificate), &tomorrow) <= 0) return false;
    // A wildcard address names no host to match, so the date alone decides.
    if (host.empty() || host == "0.0.0.0" || host == "::") return true;
    if (is_address(host)) return X509_check_ip_asc(certificate, host.c_str(), 0) == 1;
    return X509_check_host(certificate, host.c_str(), host.size(), 0, nullptr) == 1;
}
}  // namespace

std::optional<ServerCertificates> ServerCertificates::ensure(const std::filesystem::path& directory,
                                                             const std::string& host) {
    ServerCertificates files{directory / "ca.pem", directory / "server.pem",
                             directory / "server-key.pem"};
    const auto ca_key_file = directory / "ca-key.pem";

    Key ca_key = read_key(ca_key_file);
    Certificate ca = read_certificate(files.ca_file);
    // Half a pair is no use: signing needs the key, and the server certificate takes its issuer
    // name and key identifier from the certificate.
    if (!ca_key || !ca) {
        std::printf("Making a certificate authority in %s\n", directory.c_str());
        ca_key.reset(EVP_EC_gen("P-256"));
        ca = ca_key ? make_certificate("Zarvel Server CA", ca_key.get(), nullptr, ca_key.get(),
                                       CA_DAYS, host)
                    : nullptr;
        const bool saved =
            ca &&
            write_pem(ca_key_file, true,
                      [&](BIO* out) {
                          return PEM_write_bio_PrivateKey(out, ca_key.get(), nullptr, nullptr, 0,
                                                          nullptr, nullptr);
                      }) &&
            write_pem(files.ca_file, false,
                      [&](BIO* out) { return PEM_write_bio_X509(out, ca.get()); });
        if (!saved) {
            std::printf("Cannot write the certificate authority into %s\n", directory.c_str());
            return std::nullopt;
        }
        // A new authority makes every older server certificate useless.
        std::filesystem::remove(files.certificate_file);
    }

    const Certificate current = read_certificate(files.certificate_file);
    const Key current_key = read_key(files.key_file);
    // The issuer is not compared here, so removing the old file above is what forces a new
    // certificate after a new authority. Key and certificate are separate files, and a pair that
    // does not match is replaced.
    if (still_good(current.get(), host) && current_key &&
        X509_check_private_key(current.get(), current_key.get()) == 1)
        return files;

    std::printf("Making the server certificate for %s\n", host.c_str());
    const Key key(EVP_EC_gen("P-256"));
    const Certificate made = key ? make_certificate("Zarvel Server", key.get(), ca.get(),
                                                    ca_key.get(), SERVER_DAYS, host)
                                 : nullptr;
    // The key goes first. If writing the certificate then fails, the stored pair does not match
    // and the next call makes both again.
    const bool saved = made &&
                       write_pem(files.key_file, true,
                                 [&](BIO* out) {
                                     return PEM_write_bio_PrivateKey(out, key.get(), nullptr,
                                                                     nullptr, 0, nullptr, nullptr);
                                 }) &&
                       write_pem(files.certificate_file, false,
                                 [&](BIO* out) { return PEM_write_bio_X509(out, made.get()); });
    if (!saved) {
        std::printf("Cannot write the server certificate into %s\n", directory.c_str());
        return std::nullopt;
    }
    return files;
}
