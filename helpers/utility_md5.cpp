/*
 * Computes MD5 digests in two ways: ComputeHash takes bytes already in memory and answers Base64,
 * while GetFileMD5 streams a file through an OpenSSL digest context and answers hexadecimal. The
 * two text forms differ, so their results cannot be compared directly.
 */
#include "helpers/utility_md5.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "loading/crypto.h"
#include "platform/console/console.h"

namespace Corvane::Runtime::Utility {

namespace {
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
// Closes the descriptor on every way out of GetFileMD5, throws included; a failed open leaves -1,
// which is skipped.
struct FdClose {
    int fd;
    ~FdClose() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

std::string MD5::ComputeHash(std::span<const std::uint8_t> bytes) {
    return Crypto::Base64Encode(Crypto::Md5(bytes));
}

std::optional<std::string> MD5::GetFileMD5(const std::string& filePath) {
    FdClose file{::open(filePath.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        // Only a missing file or a path component that is no directory counts as absent; other
        // failures, such as denied permission, throw.
        if (errno == ENOENT || errno == ENOTDIR) {
            Platform::Console::LogError("File does not exist: " + filePath);
            return std::nullopt;
        }
        throw Platform::IOException("Could not open '" + filePath + "': " + std::strerror(errno));
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        throw Platform::InvalidOperationException("MD5 is not available.");
    std::vector<std::uint8_t> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
        if (n < 0) {
            // A signal interrupted the read before it got any data, so it is repeated.
            if (errno == EINTR) continue;
            throw Platform::IOException("Could not read '" + filePath + "': " + std::strerror(errno));
        }
        if (n == 0) break;
        // Only the n bytes just read are hashed, as a short read leaves older data behind them.
        EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n));
    }
    std::uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    return Crypto::ToHex(std::span<const std::uint8_t>(digest, len));
}

}  // namespace Corvane::Runtime::Utility
