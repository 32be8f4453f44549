/*
 * Parses a DER certificate list with OpenSSL and verifies its first entry as a TLS server
 * certificate for one host. The later entries only help to build the chain; the roots come from a
 * store that is created anew for each call.
 */
#include "resources/default_certificate_handler.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace Corvane::Runtime {
namespace {

struct Free {
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
    void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};

}  // namespace

DefaultCertificateHandler::DefaultCertificateHandler(std::string caFile) : m_caFile(std::move(caFile)) {}

bool DefaultCertificateHandler::ValidateCertificate(std::span<const std::uint8_t> data, std::string_view host) const {
    // OpenSSL skips the name check for an empty host, so that case must end here.
    if (data.empty() || host.empty()) return false;
    const unsigned char* p = data.data();
    const unsigned char* end = data.data() + data.size();
    // d2i_X509 moves p past the certificate it read, so the loop below continues with the next
    // one.
    std::unique_ptr<X509, Free> leaf(d2i_X509(nullptr, &p, static_cast<long>(end - p)));
    if (!leaf) return false;
    std::unique_ptr<STACK_OF(X509), Free> chain(sk_X509_new_null());
    while (p < end) {
        X509* next = d2i_X509(nullptr, &p, static_cast<long>(end - p));
        // Trailing bytes that do not parse fail the whole input, even after a readable leaf.
        if (!next) return false;
        sk_X509_push(chain.get(), next);
    }
    std::unique_ptr<X509_STORE, Free> store(X509_STORE_new());
    if (!store) return false;
    int loaded = m_caFile.empty() ? X509_STORE_set_default_paths(store.get())
                                  : X509_STORE_load_file(store.get(), m_caFile.c_str());
    if (loaded != 1) return false;
    // Declared last, so it is freed before the store, leaf and chain it points to.
    std::unique_ptr<X509_STORE_CTX, Free> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), chain.get()) != 1) return false;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    if (X509_VERIFY_PARAM_set1_host(param, host.data(), host.size()) != 1) return false;
    return X509_verify_cert(ctx.get()) == 1;
}

}  // namespace Corvane::Runtime
