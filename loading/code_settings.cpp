/*
 * Holds the code loaders' settings in one process-wide object behind a mutex. The first access
 * builds it from the environment, with the build's macros as fallback; from then on the getters
 * return copies and the setters replace single values. A reset builds the defaults again and so
 * discards what the setters stored.
 */
#include "loading/code_settings.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/base/errors.h"
#include "platform/base/statics.h"

#ifndef CORVANE_CODE_KEY
#define CORVANE_CODE_KEY "CorvaneCodeKey2026"
#endif
#ifndef CORVANE_CODE_PUBLIC_KEY
#define CORVANE_CODE_PUBLIC_KEY ""
#endif
#ifndef CORVANE_CONTENT_VERSION
#define CORVANE_CONTENT_VERSION "0"
#endif
#ifndef CORVANE_CODE_SIGNATURE_CHECK
#define CORVANE_CODE_SIGNATURE_CHECK 1
#endif

namespace Corvane::Runtime {
namespace {

struct Settings {
    std::string key;
    Bytes publicKey;
    bool check = true;
    std::uint64_t minimumVersion = 0;
};

std::string FromEnv(const char* name, std::string_view fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty still wins over the build's value; an empty content version
    // then counts as malformed.
    return v ? std::string(v) : std::string(fallback);
}

Settings Defaults() {
    Settings s;
    s.key = FromEnv("CORVANE_CODE_KEY", CORVANE_CODE_KEY);
    try {
        s.publicKey = Crypto::FromHex(FromEnv("CORVANE_CODE_PUBLIC_KEY", CORVANE_CODE_PUBLIC_KEY));
    } catch (const Platform::Exception&) {
        s.publicKey.clear();  // a malformed key trusts nothing
    }
    if (s.publicKey.size() != 32) s.publicKey.clear();
    std::string check = FromEnv("CORVANE_CODE_SIGNATURE_CHECK", CORVANE_CODE_SIGNATURE_CHECK ? "1" : "0");
    // The comparison is exact and in lower case, so False, no or an empty value leaves the check
    // on.
    s.check = check != "0" && check != "off" && check != "false";
    const std::string version = FromEnv("CORVANE_CONTENT_VERSION", CORVANE_CONTENT_VERSION);
    // A malformed version accepts only what is signed for the newest one.
    auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), s.minimumVersion);
    // The whole text has to be a number that fits: 12 gives 12, while 12a stops early at the
    // letter and ends up as the maximum, as does an overflowing value.
    if (ec != std::errc() || end != version.data() + version.size()) s.minimumVersion = UINT64_MAX;
    return s;
}

std::mutex g_lock;
// Takes no lock itself; callers must hold g_lock for as long as they use the reference.
Settings& S() {
    static Settings s = Defaults();
    return s;
}

const bool kReset = Platform::RegisterResetHook([] {
    std::lock_guard<std::mutex> g(g_lock);
    // Reads the environment again, so a variable changed since the first access takes effect here.
    S() = Defaults();
});

}  // namespace

std::string CodeSettings::CodeFileKey() {
    std::lock_guard<std::mutex> g(g_lock);
    return S().key;
}
void CodeSettings::SetCodeFileKey(std::string key) {
    std::lock_guard<std::mutex> g(g_lock);
    S().key = std::move(key);
}
Bytes CodeSettings::SignaturePublicKey() {
    std::lock_guard<std::mutex> g(g_lock);
    return S().publicKey;
}
void CodeSettings::SetSignaturePublicKey(Bytes key) {
    std::lock_guard<std::mutex> g(g_lock);
    S().publicKey = std::move(key);
}
bool CodeSettings::SignatureCheck() {
    std::lock_guard<std::mutex> g(g_lock);
    return S().check;
}
void CodeSettings::SetSignatureCheck(bool on) {
    std::lock_guard<std::mutex> g(g_lock);
    S().check = on;
}

std::uint64_t CodeSettings::MinimumContentVersion() {
    std::lock_guard<std::mutex> g(g_lock);
    return S().minimumVersion;
}
void CodeSettings::SetMinimumContentVersion(std::uint64_t version) {
    std::lock_guard<std::mutex> g(g_lock);
    S().minimumVersion = version;
}

}  // namespace Corvane::Runtime
