// Certificates made at test time with OpenSSL (nothing is downloaded or kept in the
// tree): a self-signed identity like the one the practice server makes for itself,
// a test CA, and identities that CA signs for chosen names and addresses.
#pragma once

#include <string>
#include <vector>

#include "wire/fingerprint.h"

namespace testsupport {

struct TlsIdentity {
    std::string certPem;            // the certificate
    std::string keyPem;             // its private key
    wire::Fingerprint fingerprint{};// SHA-256 of the certificate, as clients pin it
};

// A fresh key and a self-signed certificate (CN = name).
TlsIdentity MakeSelfSigned(const std::string& name);

// A fresh CA: its own self-signed certificate, marked as a CA.
TlsIdentity MakeCa(const std::string& name);

// A fresh key and a certificate signed by ca for the DNS names and IP addresses
// given (its subject alternative names).
TlsIdentity IssueCertificate(const TlsIdentity& ca, const std::vector<std::string>& dnsNames,
                             const std::vector<std::string>& ipAddresses);

// Writes text to path; false when it cannot.
bool WriteTextFile(const std::string& path, const std::string& text);

}  // namespace testsupport
