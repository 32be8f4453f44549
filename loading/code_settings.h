// Settings of the code loaders: the code-file key, the public key that
// downloaded code and script packs must be signed with, and whether that
// check runs, and the oldest content version a signed download may carry.
// Defaults come from the build (CORVANE_CODE_KEY, CORVANE_CODE_PUBLIC_KEY,
// CORVANE_CODE_SIGNATURE_CHECK, CORVANE_CONTENT_VERSION); the environment
// variables of the same names override them at start, the setters at run time.
// No value of the key is ever logged.
//
//   CodeSettings::SetCodeFileKey(key);
//   if (CodeSettings::SignatureCheck()) ...
//
// Safe from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "loading/crypto.h"

namespace Corvane::Runtime {

class CodeSettings {
public:
    static std::string CodeFileKey();
    static void SetCodeFileKey(std::string key);

    // 32-byte Ed25519 public key; empty means no download is trusted.
    static Bytes SignaturePublicKey();
    static void SetSignaturePublicKey(Bytes key);

    // On by default; a development build may turn it off.
    static bool SignatureCheck();
    static void SetSignatureCheck(bool on);

    // A signed download whose statement names an older content version is
    // refused; a game sets this to the content version of its package (or
    // of the last update it installed).
    static std::uint64_t MinimumContentVersion();
    static void SetMinimumContentVersion(std::uint64_t version);

    // The file beside a signed file that holds its signature statement.
    static constexpr const char* kSignatureSuffix = ".sig";
};

}  // namespace Corvane::Runtime
