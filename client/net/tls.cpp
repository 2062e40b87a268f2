#include "net/tls.h"

#include <event2/bufferevent.h>
#include <event2/bufferevent_ssl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "platform/log.h"

namespace net {
namespace {

// The context of this run of the network thread, made at its first TLS attempt.
struct TlsContext {
    SSL_CTX* ctx = nullptr;
    std::string caFile;   // what it was made with
};

TlsContext& Context() {
    static TlsContext context;
    return context;
}

std::string OpenSslError(unsigned long code) {
    if (code == 0) return {};
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// The first error OpenSSL queued on this thread, and the queue emptied.
std::string TakeThreadError() {
    const std::string text = OpenSslError(ERR_get_error());
    ERR_clear_error();
    return text;
}

SSL_CTX* ClientContext(std::string& error) {
    TlsContext& c = Context();
    const std::string& caFile = ConfiguredTls().caFile;
    if (c.ctx != nullptr && c.caFile == caFile) return c.ctx;
    FreeTlsContext();
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx == nullptr) {
        error = "no TLS context: " + TakeThreadError();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    if (caFile.empty()) {
        // Pinned: any certificate gets through the handshake, and its fingerprint is
        // compared with the pin before a byte is sent.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    } else {
        if (SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) != 1) {
            error = "cannot read the CA file " + caFile + ": " + TakeThreadError();
            SSL_CTX_free(ctx);
            return nullptr;
        }
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    }
    c.ctx = ctx;
    c.caFile = caFile;
    return ctx;
}

}  // namespace

TlsSettings& ConfiguredTls() {
    static TlsSettings settings;
    return settings;
}

bufferevent* StartTls(event_base* base, bufferevent* socket, const platform::ServerAddress& server, int options,
                      std::string& error) {
    SSL_CTX* ctx = ClientContext(error);
    if (ctx == nullptr) return nullptr;
    SSL* ssl = SSL_new(ctx);
    if (ssl == nullptr) {
        error = "no TLS session: " + TakeThreadError();
        return nullptr;
    }
    const bool literal = platform::IsIpLiteral(server.host);
    // A name goes in the hello (SNI), so a server of many names can choose; an IP
    // address may not.
    if (!literal) SSL_set_tlsext_host_name(ssl, server.host.c_str());
    if (!Context().caFile.empty()) {
        const int named = literal ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), server.host.c_str())
                                  : SSL_set1_host(ssl, server.host.c_str());
        if (named != 1) {
            error = "cannot check the certificate's name: " + TakeThreadError();
            SSL_free(ssl);
            return nullptr;
        }
    }
    bufferevent* tls = bufferevent_openssl_filter_new(base, socket, ssl, BUFFEREVENT_SSL_CONNECTING, options);
    if (tls == nullptr) {
        error = "no TLS filter";
        SSL_free(ssl);
        return nullptr;
    }
    return tls;
}

std::optional<wire::Fingerprint> PeerFingerprint(bufferevent* tls) {
    SSL* ssl = bufferevent_openssl_get_ssl(tls);
    if (ssl == nullptr) return std::nullopt;
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (cert == nullptr) return std::nullopt;
    wire::Fingerprint fp{};
    unsigned int length = 0;
    const bool ok = X509_digest(cert, EVP_sha256(), fp.data(), &length) == 1 && length == fp.size();
    X509_free(cert);
    if (!ok) return std::nullopt;
    return fp;
}

std::string CertificateRefusal(bufferevent* tls) {
    if (Context().caFile.empty()) return {};
    SSL* ssl = bufferevent_openssl_get_ssl(tls);
    if (ssl == nullptr) return {};
    const long result = SSL_get_verify_result(ssl);
    if (result == X509_V_OK) return {};
    return X509_verify_cert_error_string(result);
}

std::string TlsError(bufferevent* tls) {
    std::string text;
    // libevent keeps the errors of the connection's own calls; the thread's queue may
    // hold one it left.
    for (unsigned long code = bufferevent_get_openssl_error(tls); code != 0;
         code = bufferevent_get_openssl_error(tls)) {
        if (text.empty()) text = OpenSslError(code);
    }
    if (text.empty()) text = TakeThreadError();
    ERR_clear_error();
    return text;
}

void FreeTlsContext() {
    TlsContext& c = Context();
    if (c.ctx != nullptr) SSL_CTX_free(c.ctx);
    c = TlsContext{};
}

}  // namespace net
