/*
 * Builds a two-level certificate chain in memory with OpenSSL: a self-signed authority, then a
 * server certificate signed with the authority's key. The constructor makes the authority first,
 * because the server certificate takes its issuer name and key identifier from it. The authority's
 * certificate is then written as PEM for clients to load. A step that is checked and fails throws
 * std::runtime_error.
 */
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace {
// Shared by all instances in the process, since their authorities have the same name and issuer
// plus serial should stay unique: one instance takes 1 and 2, the next 3 and 4.
std::atomic<long> next_serial{1};

EVP_PKEY* new_key() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("EC key generation failed");
    return key;
}

// Some values are worked out from the context: "hash" from the certificate's own public key,
// "keyid" from the issuer's key identifier, so these must be set beforehand. X509_add_ext stores a
// copy, hence the free here.
void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error("bad certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509* new_certificate(const char* common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key,
                      bool authority, const std::string& alt_names) {
    X509* certificate = X509_new();
    // Versions count from zero: 2 means X.509 v3, which extensions need.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), next_serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    // Without an issuer the certificate names itself, so its subject must be filled in by now.
    X509* signer = issuer ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    if (authority) {
        add_extension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        add_extension(certificate, signer, NID_subject_key_identifier, "hash");
    } else {
        add_extension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(certificate, signer, NID_ext_key_usage, "serverAuth");
        add_extension(certificate, signer, NID_subject_alt_name, alt_names.c_str());
        add_extension(certificate, signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers all the fields set above.
    if (X509_sign(certificate, issuer_key, EVP_sha256()) == 0) {
        X509_free(certificate);
        throw std::runtime_error("certificate signing failed");
    }
    return certificate;
}
}  // namespace

TestCertificates::TestCertificates(const std::filesystem::path& directory,
                                   const std::string& subject_alt_names)
    : _ca_file(directory / "test-ca.pem") {
    _ca_key = new_key();
    _ca_certificate = new_certificate("Zarvel Test CA", _ca_key, nullptr, _ca_key, true, {});
    _server_key = new_key();
    _server_certificate = new_certificate("localhost", _server_key, _ca_certificate, _ca_key, false,
                                          subject_alt_names);
    FILE* file = std::fopen(_ca_file.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write the test CA file");
    PEM_write_X509(file, _ca_certificate);
    std::fclose(file);
}

TestCertificates::~TestCertificates() {
    X509_free(_server_certificate);
    EVP_PKEY_free(_server_key);
    X509_free(_ca_certificate);
    EVP_PKEY_free(_ca_key);
}
