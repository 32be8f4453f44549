// Settings of the code loaders: the code-file key, the public key that
// downloaded code and script packs must be signed with, and whether that
// check runs. Defaults come from the build (CORVANE_CODE_KEY,
// CORVANE_CODE_PUBLIC_KEY, CORVANE_CODE_SIGNATURE_CHECK); the environment
// variables of the same names override them at start, the setters at run time.
// No value of the key is ever logged.
//
//   CodeSettings::SetCodeFileKey(key);
//   if (CodeSettings::SignatureCheck()) ...
//
// Safe from any thread.
#pragma once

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

    // The file beside a signed file that holds its detached signature.
    static constexpr const char* kSignatureSuffix = ".sig";
};

}  // namespace Corvane::Runtime
