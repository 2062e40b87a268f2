/*
 * Gives the server its TLS side. It finds or makes the key and self-signed certificate files,
 * loads them into one OpenSSL server context limited to TLS 1.3, and takes the certificate's
 * SHA-256 fingerprint. It then wraps each accepted socket in a libevent OpenSSL bufferevent built
 * on that context. Open must succeed before Accept is called, because Accept uses ctx_. Open calls
 * MakeIdentity only when no file was named and the pair beside the database is incomplete.
 */
#include "tls.h"

#include <event2/bufferevent.h>
#include <event2/bufferevent_ssl.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "files/atomic_file.h"
#include "log.h"

namespace server {
namespace {

constexpr const char* kKeySuffix = ".tls-key.pem";
constexpr const char* kCertSuffix = ".tls-cert.pem";
constexpr const char* kCommonName = "korvane-server";
constexpr long kValidSeconds = 20L * 365 * 24 * 3600;   // a practice server's lifetime; clients pin it anyway
constexpr int kSerialBytes = 16;

// Lets unique_ptr free OpenSSL objects with their own free functions, so every early return in
// MakeIdentity releases what was already made.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// ERR_get_error gives the oldest queued error, and the rest of the queue is cleared so that a
// later failure is not reported with this one's leftovers.
std::string OpenSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Always returns false, so a caller can write return Fail(...) in one step.
bool Fail(std::string& error, const std::string& what) {
    error = what + ": " + OpenSslError();
    return false;
}

// What a memory BIO holds, as a string.
std::string Contents(BIO* bio) {
    char* data = nullptr;
    // BIO_get_mem_data only points data into the BIO's buffer, so the string copies the bytes
    // before the BIO is freed.
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A file others may read: its key is no longer the server's alone.
bool OthersMayRead(const std::string& path) {
    struct stat st {};
    // Any group or other permission bit counts, write or execute included; a file that cannot be
    // stat'ed gives no warning.
    return stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

}  // namespace

TlsFiles IdentityBeside(const std::string& dbPath) {
    const std::filesystem::path db(dbPath);
    // For example, /var/lib/korvane.db gives the stem /var/lib/korvane, and so
    // /var/lib/korvane.tls-cert.pem and /var/lib/korvane.tls-key.pem.
    const std::filesystem::path stem = db.parent_path() / db.stem();
    return TlsFiles{stem.string() + kCertSuffix, stem.string() + kKeySuffix};
}

bool MakeIdentity(const TlsFiles& files, std::string& error) {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) return Fail(error, "cannot make a key");
    CertPtr cert(X509_new());
    if (!cert) return Fail(error, "cannot make a certificate");
    unsigned char serialBytes[kSerialBytes];
    if (RAND_bytes(serialBytes, sizeof serialBytes) != 1) return Fail(error, "no random serial");
    serialBytes[0] &= 0x7F;   // a positive number
    BnPtr serial(BN_bin2bn(serialBytes, sizeof serialBytes, nullptr));
    X509_NAME* name = X509_get_subject_name(cert.get());
    // The && chain stops at the first failing step. The issuer is set to the subject's own name,
    // which makes the certificate self-signed, and signing comes last, after every field is set.
    const bool built =
        serial && X509_set_version(cert.get(), X509_VERSION_3) == 1 &&
        BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) != nullptr &&
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) != nullptr &&
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidSeconds) != nullptr &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(kCommonName), -1,
                                   -1, 0) == 1 &&
        X509_set_issuer_name(cert.get(), name) == 1 && X509_set_pubkey(cert.get(), key.get()) == 1 &&
        X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!built) return Fail(error, "cannot build the certificate");

    BioPtr keyPem(BIO_new(BIO_s_mem()));
    BioPtr certPem(BIO_new(BIO_s_mem()));
    if (!keyPem || !certPem || PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_X509(certPem.get(), cert.get()) != 1) {
        return Fail(error, "cannot write PEM");
    }
    const std::string keyText = Contents(keyPem.get());
    const std::string certText = Contents(certPem.get());
    std::string why;
    // The key first: a certificate never names a key that is not on disk.
    if (!files::ReplaceFileAtomically(files.key, keyText.data(), keyText.size(), why)) {
        error = files.key + ": " + why;
        return false;
    }
    if (!files::ReplaceFileAtomically(files.cert, certText.data(), certText.size(), why)) {
        error = files.cert + ": " + why;
        return false;
    }
    return true;
}

Tls::~Tls() {
    if (ctx_) SSL_CTX_free(ctx_);
}

bool Tls::Open(const TlsFiles& given, const std::string& dbPath, std::string& error) {
    // Only when both names are empty is the pair beside the database used; otherwise the given
    // names are kept as they are.
    files_ = given.cert.empty() && given.key.empty() ? IdentityBeside(dbPath) : given;
    // An existing pair is loaded again, so a fingerprint clients pinned stays the same; if either
    // file is missing, both are made anew.
    if (given.cert.empty() && given.key.empty() && !(Exists(files_.cert) && Exists(files_.key))) {
        if (!MakeIdentity(files_, error)) return false;
        madeNow_ = true;
    }
    if (OthersMayRead(files_.key)) {
        Log(kLogWarn, "%s can be read by others than its owner: anyone who reads it can pass for this server",
            files_.key.c_str());
    }
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return Fail(error, "no TLS context");
    // Kept before the loads below, so the destructor frees the context on every failure path.
    ctx_ = ctx;
    // Our client speaks TLS 1.3; nothing older is offered.
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    // Clients never resume a session: no tickets to make and send after each handshake.
    SSL_CTX_set_num_tickets(ctx, 0);
    // With tickets off and no server cache, every connection makes a full handshake.
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    if (SSL_CTX_use_certificate_chain_file(ctx, files_.cert.c_str()) != 1) {
        return Fail(error, "cannot load the certificate " + files_.cert);
    }
    if (SSL_CTX_use_PrivateKey_file(ctx, files_.key.c_str(), SSL_FILETYPE_PEM) != 1) {
        return Fail(error, "cannot load the key " + files_.key);
    }
    // Checks that the loaded private key matches the public key in the certificate.
    if (SSL_CTX_check_private_key(ctx) != 1) return Fail(error, files_.key + " is not the key of " + files_.cert);
    unsigned int length = 0;
    X509* cert = SSL_CTX_get0_certificate(ctx);
    // The digest length must equal the fingerprint's size exactly, or Open fails.
    if (!cert || X509_digest(cert, EVP_sha256(), fingerprint_.data(), &length) != 1 || length != fingerprint_.size()) {
        return Fail(error, "cannot take the certificate's fingerprint");
    }
    return true;
}

bufferevent* Tls::Accept(event_base* base, evutil_socket_t fd, int options) const {
    SSL* ssl = SSL_new(ctx_);
    if (!ssl) {
        ERR_clear_error();
        return nullptr;
    }
    // BUFFEREVENT_SSL_ACCEPTING makes the bufferevent wait for the client's hello, and it takes
    // over ssl from here on.
    bufferevent* bev = bufferevent_openssl_socket_new(base, fd, ssl, BUFFEREVENT_SSL_ACCEPTING, options);
    if (!bev) {
        // The bufferevent was not made, so ssl is still owned here and must be freed; fd stays
        // with the caller.
        SSL_free(ssl);
        return nullptr;
    }
    // A client that goes without saying goodbye in TLS is an end of stream like any other.
    bufferevent_openssl_set_allow_dirty_shutdown(bev, 1);
    return bev;
}

}  // namespace server
