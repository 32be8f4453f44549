// Certificate check for the engine's web requests that validates a server
// certificate the normal way: its chain up to a trusted root of the
// platform's store, its dates, and the host name.
//
//   DefaultCertificateHandler h;
//   bool ok = h.ValidateCertificate(derBytes, "cdn.example.org");
//
// Stateless apart from its trust store; safe from any thread. Never throws:
// unreadable certificates do not validate.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Corvane::Runtime {

class DefaultCertificateHandler {
public:
    // The platform's default trust store; a non-empty caFile (PEM) replaces it.
    explicit DefaultCertificateHandler(std::string caFile = {});

    // certificateData: the server's DER certificate, then optionally its
    // intermediates (concatenated DER).
    bool ValidateCertificate(std::span<const std::uint8_t> certificateData, std::string_view host) const;

private:
    std::string m_caFile;
};

}  // namespace Corvane::Runtime
