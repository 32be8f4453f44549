/*
 * Keeps one adjustable byte limit per FileKind in an array of atomics indexed by the enum value,
 * and words the message for a file above its limit. Callers compare the sizes themselves.
 */
#include "resources/resource_limits.h"

#include <array>
#include <atomic>

#include "platform/base/statics.h"

namespace Corvane::Runtime {
namespace {

// Other has to stay the last enumerator: its value 6 gives 7 entries.
constexpr std::size_t kKinds = static_cast<std::size_t>(FileKind::Other) + 1;
constexpr std::uint64_t kMiB = 1ull << 20;
// In the order of FileKind: index 4 is Bundle, index 5 Statement. A kind added without a value
// here would get the limit 0.
constexpr std::array<std::uint64_t, kKinds> kDefaults = {64 * kMiB, 1 * kMiB, 64 * kMiB, 64 * kMiB,
                                                         256 * kMiB, 64 * 1024, 64 * kMiB};

struct Table {
    std::array<std::atomic<std::uint64_t>, kKinds> bytes;
    // Atomics cannot be copied, so the defaults are stored one by one.
    Table() {
        for (std::size_t i = 0; i < kKinds; ++i) bytes[i].store(kDefaults[i]);
    }
};

std::array<std::atomic<std::uint64_t>, kKinds>& Limits() {
    static Table t;
    return t.bytes;
}

const bool kReset = Platform::RegisterResetHook([] {
    for (std::size_t i = 0; i < kKinds; ++i) Limits()[i].store(kDefaults[i]);
});

}  // namespace

std::uint64_t ResourceLimits::MaxBytes(FileKind kind) { return Limits()[static_cast<std::size_t>(kind)].load(); }

void ResourceLimits::SetMaxBytes(FileKind kind, std::uint64_t bytes) {
    Limits()[static_cast<std::size_t>(kind)].store(bytes);
}

const char* ResourceLimits::KindName(FileKind kind) {
    switch (kind) {
        case FileKind::Code: return "code files";
        case FileKind::CodeList: return "code lists";
        case FileKind::ScriptPack: return "script packs";
        case FileKind::Manifest: return "manifests";
        case FileKind::Bundle: return "bundles";
        case FileKind::Statement: return "signature statements";
        case FileKind::Other: return "resource files";
    }
    // Reached only by a value outside the enum. Without a default label, compilers can warn about
    // a kind that has no case.
    return "files";
}

std::string ResourceLimits::TooLargeMessage(const std::string& path, std::uint64_t size, FileKind kind) {
    // The limit is read again here, so a change made after the caller's check shows in the text.
    return "The file " + path + " holds " + std::to_string(size) + " bytes, more than the limit of " +
           std::to_string(MaxBytes(kind)) + " for " + KindName(kind) + ".";
}

}  // namespace Corvane::Runtime
