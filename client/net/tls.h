// TLS on the connection to the game server (an address written "tls://..."):
// OpenSSL through libevent's bufferevent_openssl, on the network thread only.
//
// Once the TCP connect is up, the socket's bufferevent is wrapped in a TLS filter
// that makes the handshake (TLS 1.3 only: our server speaks nothing older). Who the
// server is, is decided one of two ways:
//   pinning (the default)  the certificate is not checked against any authority;
//                          its SHA-256 fingerprint is compared with the one kept for
//                          the address in known_servers (net/known_servers.h)
//   --tls-ca FILE          the certificate must be signed by a CA of FILE and name the
//                          host (or IP address) the client was given; nothing pinned
#pragma once

#include <optional>
#include <string>

#include "platform/address.h"
#include "wire/fingerprint.h"

struct bufferevent;
struct event_base;

namespace net {

struct TlsSettings {
    std::string caFile;   // --tls-ca: PEM file of the CAs to trust; empty = pin each server
};

// Set before the network thread starts (options).
TlsSettings& ConfiguredTls();

// Wraps the connected socket's bufferevent in a TLS filter that starts the client's
// handshake with server (its name for SNI and, with a CA file, for the name check).
// The filter owns the socket's bufferevent from then on (freeing it frees both).
// nullptr with error set when the TLS context or the filter cannot be made (the
// socket's bufferevent is then still the caller's). Network thread.
bufferevent* StartTls(event_base* base, bufferevent* socket, const platform::ServerAddress& server, int options,
                      std::string& error);

// The certificate the server showed, as its SHA-256 fingerprint; nullopt without one.
std::optional<wire::Fingerprint> PeerFingerprint(bufferevent* tls);

// After a failed handshake: why the certificate was refused (the CA file's check:
// signer, name, dates), or empty when the certificate was not the reason.
std::string CertificateRefusal(bufferevent* tls);

// After a failed handshake: OpenSSL's words for it ("" when it said nothing).
std::string TlsError(bufferevent* tls);

// Frees the TLS context of this thread's run (the network thread's end; tests).
void FreeTlsContext();

}  // namespace net
