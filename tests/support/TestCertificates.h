#pragma once

#include <filesystem>
#include <string>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A throw-away certificate authority and a server certificate it signed, made
// with OpenSSL at test time. Only the CA certificate reaches the disk, as the
// file a test client trusts; the keys stay in memory.
class TestCertificates {
public:
    // subject_alt_names in OpenSSL's form, e.g. "IP:127.0.0.1,DNS:localhost".
    explicit TestCertificates(const std::filesystem::path& directory,
                              const std::string& subject_alt_names = "IP:127.0.0.1,DNS:localhost");
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    X509* server_certificate() const { return _server_certificate; }
    EVP_PKEY* server_key() const { return _server_key; }
    const std::filesystem::path& ca_file() const { return _ca_file; }

private:
    EVP_PKEY* _ca_key = nullptr;
    X509* _ca_certificate = nullptr;
    EVP_PKEY* _server_key = nullptr;
    X509* _server_certificate = nullptr;
    std::filesystem::path _ca_file;
};
