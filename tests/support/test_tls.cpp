/*
 * Makes throwaway P-256 identities in memory: a self-signed certificate, a CA, or a leaf that a CA
 * signs. Each comes back as a PEM certificate, a PEM private key and a SHA-256 fingerprint.
 * NewCertificate builds the unsigned body, AddExtension adds extensions against a chosen issuer,
 * and Finish signs and encodes the result. Check turns every OpenSSL failure into a
 * std::runtime_error, and the unique_ptr deleters free each OpenSSL object on every path, a throw
 * included.
 */
#include "test_tls.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr long kDaySeconds = 24L * 3600;

struct KeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertFree {
    void operator()(X509* p) const { X509_free(p); }
};
struct BioFree {
    void operator()(BIO* p) const { BIO_free_all(p); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

std::string PemOf(int (*write)(BIO*, void*), void* object) {
    // The data pointer points into the BIO's memory, so the string copies it before the BIO is
    // freed.
    Bio bio(BIO_new(BIO_s_mem()));
    Check(bio && write(bio.get(), object) == 1, "PEM");
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(n));
}

int WriteCert(BIO* b, void* c) { return PEM_write_bio_X509(b, static_cast<X509*>(c)); }
int WriteKey(BIO* b, void* k) {
    // With no cipher and no passphrase, the key is written unencrypted.
    return PEM_write_bio_PrivateKey(b, static_cast<EVP_PKEY*>(k), nullptr, nullptr, 0, nullptr, nullptr);
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer certificate supplies what extensions such as the authority key identifier "keyid"
    // draw from; the subject supplies the "hash" key identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "extension");
    Check(X509_add_ext(cert, ext, -1) == 1, "add extension");
    // X509_add_ext stores its own copy, so this extension is freed here.
    X509_EXTENSION_free(ext);
}

// A certificate for key, named name, not yet signed, valid from a day ago for a year.
Cert NewCertificate(EVP_PKEY* key, const std::string& name) {
    Cert cert(X509_new());
    Check(cert != nullptr, "X509_new");
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Clearing the top bit keeps the 128-bit serial positive when it is read as a signed integer.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    Check(bn != nullptr && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) != nullptr, "serial number");
    BN_free(bn);
    // X509_VERSION_3 marks a version 3 certificate, which is the version that carries the
    // extensions added later.
    X509_set_version(cert.get(), X509_VERSION_3);
    // Valid from 86400 seconds before now until 365 days after.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDaySeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365 * kDaySeconds);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509_set_pubkey(cert.get(), key);
    return cert;
}

TlsIdentity Finish(X509* cert, EVP_PKEY* signer, EVP_PKEY* key) {
    // The signer and subject keys differ only for issued certificates; MakeSelfSigned and MakeCa
    // pass the same key twice.
    Check(X509_sign(cert, signer, EVP_sha256()) > 0, "sign");
    TlsIdentity id;
    id.certPem = PemOf(&WriteCert, cert);
    id.keyPem = PemOf(&WriteKey, key);
    unsigned int n = 0;
    // The digest must fill the fingerprint array exactly, 32 bytes for SHA-256, or Check throws.
    Check(X509_digest(cert, EVP_sha256(), id.fingerprint.data(), &n) == 1 && n == id.fingerprint.size(), "digest");
    return id;
}

Key ReadKey(const std::string& pem) {
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    // There is no password callback, so this reads only unencrypted keys, as WriteKey writes them.
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    Check(key != nullptr, "read key");
    return key;
}

Cert ReadCert(const std::string& pem) {
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Cert cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    Check(cert != nullptr, "read certificate");
    return cert;
}

}  // namespace

TlsIdentity MakeSelfSigned(const std::string& name) {
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    Cert cert = NewCertificate(key.get(), name);
    // Self-signed: the issuer is the subject, and Finish signs with the certificate's own key.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    return Finish(cert.get(), key.get(), key.get());
}

TlsIdentity MakeCa(const std::string& name) {
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    Cert cert = NewCertificate(key.get(), name);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // Critical CA:TRUE with keyCertSign lets this certificate sign others. Its subject key
    // identifier is what the "keyid" extension in IssueCertificate copies.
    AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    return Finish(cert.get(), key.get(), key.get());
}

TlsIdentity IssueCertificate(const TlsIdentity& ca, const std::vector<std::string>& dnsNames,
                             const std::vector<std::string>& ipAddresses) {
    Key caKey = ReadKey(ca.keyPem);
    Cert caCert = ReadCert(ca.certPem);
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    // The common name is the first DNS name, or "server" when there are none.
    Cert cert = NewCertificate(key.get(), dnsNames.empty() ? "server" : dnsNames.front());
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    std::string names;
    for (const std::string& n : dnsNames) names += (names.empty() ? "" : ",") + std::string("DNS:") + n;
    for (const std::string& ip : ipAddresses) names += (names.empty() ? "" : ",") + std::string("IP:") + ip;
    if (!names.empty()) AddExtension(cert.get(), caCert.get(), NID_subject_alt_name, names);
    AddExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid");
    // Signed with the CA's key, while the returned identity holds the new leaf's own key.
    return Finish(cert.get(), caKey.get(), key.get());
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // True when the stream took all the text without an error; the file is closed when out goes
    // out of scope.
    return static_cast<bool>(out);
}

}  // namespace testsupport
