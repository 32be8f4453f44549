// MD5 digests through libcrypto.
//
//   Utility::MD5::ComputeHash(bytes);          // Base64 of the digest, 24 characters
//   Utility::MD5::GetFileMD5("a.bin");         // 32 lower-case hexadecimal digits
//
// A missing file logs "File does not exist: <path>" to the engine's error log
// and answers none; a read error throws IOException. Safe from any thread.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "helpers/utility_byte.h"

namespace Corvane::Runtime::Utility {

class MD5 {
public:
    static std::string ComputeHash(std::span<const std::uint8_t> bytes);
    static std::optional<std::string> GetFileMD5(const std::string& filePath);
};

}  // namespace Corvane::Runtime::Utility
