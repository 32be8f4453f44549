/*
 * Builds a small certificate authority in memory with OpenSSL and checks which server certificates
 * a handler accepts for a host name. Make fills a Cert with a key and a signed certificate,
 * calling AddExt for its extensions, and Der turns the result into the bytes the handler is given.
 * The root must be made first, because the certificates it issues take its name and key.
 */
#include "resources/default_certificate_handler.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <vector>


using Corvane::Runtime::DefaultCertificateHandler;
using Corvane::Testing::TempFolder;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Validity is set relative to the current time a day or more away, so the
// cases do not depend on when they run.
struct Cert {
    EVP_PKEY* key = nullptr;
    X509* x509 = nullptr;
    // Both free functions accept null, so a half-built Cert is released too. Pass it by reference:
    // a copy would free the same pointers again.
    ~Cert() {
        X509_free(x509);
        EVP_PKEY_free(key);
    }
};

void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    ASSERT_NE(ext, nullptr);
    // The certificate gets its own copy of the extension, so ext still has to be freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

void Make(Cert& c, const char* cn, const Cert* issuer, bool ca, const char* san, long fromDays, long toDays) {
    c.key = EVP_EC_gen("P-256");
    c.x509 = X509_new();
    // The stored number is one less than the version: 2 means v3, which extensions need.
    X509_set_version(c.x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.x509), ca ? 1 : 2);
    X509_time_adj_ex(X509_getm_notBefore(c.x509), static_cast<int>(fromDays), 0, nullptr);
    X509_time_adj_ex(X509_getm_notAfter(c.x509), static_cast<int>(toDays), 0, nullptr);
    X509_set_pubkey(c.x509, c.key);
    X509_NAME* name = X509_get_subject_name(c.x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    // Without an issuer the certificate names itself and is signed with its own key.
    X509* iss = issuer ? issuer->x509 : c.x509;
    X509_set_issuer_name(c.x509, X509_get_subject_name(iss));
    AddExt(c.x509, iss, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
    if (ca) AddExt(c.x509, iss, NID_key_usage, "critical,keyCertSign,cRLSign");
    if (san) AddExt(c.x509, iss, NID_subject_alt_name, san);
    // Signing comes last because the signature covers every field set above.
    ASSERT_GT(X509_sign(c.x509, issuer ? issuer->key : c.key, EVP_sha256()), 0);
}

Bytes Der(X509* x) {
    // The first call only measures; the second writes and moves p forward, hence the separate
    // pointer.
    int n = i2d_X509(x, nullptr);
    Bytes out(static_cast<std::size_t>(n));
    unsigned char* p = out.data();
    i2d_X509(x, &p);
    return out;
}

TEST(DefaultCertificateHandler, ValidatesChainDatesAndHostName) {
    TempFolder t("cert");
    Cert ca, leaf, expired, stranger;
    Make(ca, "Test Root", nullptr, true, nullptr, -2, 3650);
    Make(leaf, "game.test", &ca, false, "DNS:game.test", -1, 365);
    Make(expired, "game.test", &ca, false, "DNS:game.test", -30, -1);
    // Same name and dates as leaf, so only the missing root signature sets it apart.
    Make(stranger, "game.test", nullptr, false, "DNS:game.test", -1, 365);
    const std::string caFile = t.Str("ca.pem");
    {
        FILE* f = std::fopen(caFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        PEM_write_X509(f, ca.x509);
        std::fclose(f);
    }
    DefaultCertificateHandler handler(caFile);
    struct Row {
        const char* why;
        Bytes data;
        const char* host;
        bool ok;
    } rows[] = {
        {"signed by the trusted root", Der(leaf.x509), "game.test", true},
        {"another host name", Der(leaf.x509), "evil.test", false},
        {"expired", Der(expired.x509), "game.test", false},
        {"self-signed, not trusted", Der(stranger.x509), "game.test", false},
        {"not a certificate", Bytes{0x30, 0x03, 0x01, 0x02, 0x03}, "game.test", false},
        {"nothing", Bytes{}, "game.test", false},
        {"no host name", Der(leaf.x509), "", false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(handler.ValidateCertificate(r.data, r.host), r.ok);
    }
    // The platform's own store does not trust the test root.
    EXPECT_FALSE(DefaultCertificateHandler().ValidateCertificate(Der(leaf.x509), "game.test"));
}

}  // namespace
