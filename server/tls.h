// TLS for the server's clients (--tls, --listen-tls): OpenSSL under libevent's
// bufferevent_openssl, TLS 1.3 only.
//
// The server's identity is a key and its certificate. Given with --tls-cert and
// --tls-key, they are used as they are (a certificate a CA signed, for clients
// started with --tls-ca). Without them the server makes an EC P-256 key and a
// self-signed certificate at its first start and keeps them beside its database,
// owner-only (korvane.db -> korvane.tls-key.pem, korvane.tls-cert.pem); every later
// start loads the same ones, so the fingerprint clients pinned stays valid. The
// certificate's SHA-256 fingerprint is printed at every start, for whoever runs the
// server to read out (wire/fingerprint.h).
#pragma once

#include <event2/util.h>

#include <string>

#include "wire/fingerprint.h"

struct bufferevent;
struct event_base;
struct ssl_ctx_st;

namespace server {

struct TlsFiles {
    std::string cert;   // PEM: the certificate (and any chain after it)
    std::string key;    // PEM: its private key
};

// Where the made identity lives for the database at dbPath.
TlsFiles IdentityBeside(const std::string& dbPath);

// Makes a new key and a self-signed certificate for it and writes both, each
// replaced whole and owner-only; false with error set.
bool MakeIdentity(const TlsFiles& files, std::string& error);

class Tls {
public:
    Tls() = default;
    ~Tls();
    Tls(const Tls&) = delete;
    Tls& operator=(const Tls&) = delete;

    // Loads the identity of given (both files named), or, when given names none, the
    // one beside the database, made now if it is not there. False with error set (a
    // missing or unreadable file, a key that is not the certificate's).
    bool Open(const TlsFiles& given, const std::string& dbPath, std::string& error);

    const wire::Fingerprint& Fingerprint() const { return fingerprint_; }
    const TlsFiles& Files() const { return files_; }
    bool MadeNow() const { return madeNow_; }   // the identity was made at this start

    // The bufferevent of an accepted socket: its handshake starts with the client's
    // hello. It owns the socket (with BEV_OPT_CLOSE_ON_FREE) and its TLS session;
    // nullptr when it cannot be made (the socket is then still the caller's).
    bufferevent* Accept(event_base* base, evutil_socket_t fd, int options) const;

private:
    ssl_ctx_st* ctx_ = nullptr;
    wire::Fingerprint fingerprint_{};
    TlsFiles files_;
    bool madeNow_ = false;
};

}  // namespace server
