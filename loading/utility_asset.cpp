/*
 * Turns a relative content path into bytes, text or a loaded asset, and formats text with numbered
 * placeholders. File reads locate the path in the download or package folder and run under one
 * lock. A verified read also matches a downloaded file with its signed statement; a refusal
 * becomes a missing file plus one warning for the path, written after the read lock is released.
 * Asset loading and release go to the bundle layer under a normalised path.
 */
#include "loading/utility_asset.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>

#include "loading/code_settings.h"
#include "loading/content_statement.h"
#include "loading/internal/resource_access.h"
#include "resources/asset.h"
#include "resources/bundled_asset.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/package/path_guard.h"
#include "resources/file_helper.h"
#include "resources/path_manager.h"
#include "resources/resource_file_access.h"

namespace Corvane::Runtime::Utility {
namespace {

// Held while a file is located, read and checked. It is not recursive, so code running under it
// must not call back into the file readers here.
std::mutex locker;
std::mutex g_rejectedLock;
std::set<std::string> g_rejected;  // paths already reported

const bool kReset = Platform::RegisterResetHook([] {
    std::lock_guard<std::mutex> g(g_rejectedLock);
    g_rejected.clear();
});

// Refusals that are not file-system trouble: a signature that does not hold.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Checks a downloaded file against its statement while reading it.
Bytes ReadSigned(const ResourceLocation& where, const std::string& filePath, FileKind kind) {
    auto sig = FileHelper::ReadInside(where.root, filePath + CodeSettings::kSignatureSuffix, FileKind::Statement);
    if (!sig) throw Refused("missing signature");
    ContentStatement st;
    try {
        st = ContentStatement::Verify(*sig, CodeSettings::SignaturePublicKey());
    } catch (const Platform::FormatException& e) {
        throw Refused(e.what());
    }
    // Ties the statement to its file, so a valid one copied beside another file is refused.
    if (st.path != filePath) throw Refused("signed for another path ('" + Platform::PathGuard::Escaped(st.path) + "')");
    const std::uint64_t minimum = CodeSettings::MinimumContentVersion();
    // An equal version passes: with a minimum of 5, version 4 is refused and 5 is accepted.
    if (st.version < minimum)
        throw Refused("signed for content version " + std::to_string(st.version) + ", older than " +
                      std::to_string(minimum));
    // Looks at the signed size first, so a file declared too large is refused before its content
    // is read.
    if (st.size > ResourceLimits::MaxBytes(kind))
        throw Refused(ResourceLimits::TooLargeMessage(filePath, st.size, kind));
    Crypto::Sha256 hash;
    // The digest is taken from the chunks as they are read, so it covers the bytes that are
    // returned and needs no second read.
    auto bytes = FileHelper::ReadInside(where.root, filePath, kind, [&](auto chunk) { hash.Update(chunk); });
    if (!bytes) throw Refused("missing");
    if (bytes->size() != st.size || hash.Final() != st.sha256) throw Refused("content differs from its signature");
    return std::move(*bytes);
}

// With verify off, an exception from the read reaches the caller; with verify on, it becomes
// nullopt and a warning.
std::optional<Bytes> ReadFile(const std::string& filePath, bool verify, FileKind kind) {
    std::string reason;
    {
        std::lock_guard<std::mutex> g(locker);
        if (!verify) {
            const ResourceLocation where = PathManager::Locate(filePath);
            if (where.isAppPath) return ResourceAccess::ReadAllBytesInApp(where.path);
            return FileHelper::ReadInside(where.root, filePath, kind);
        }
        try {
            const ResourceLocation where = PathManager::Locate(filePath);
            if (where.isAppPath) return ResourceAccess::ReadAllBytesInApp(where.path);
            if (!CodeSettings::SignatureCheck()) return FileHelper::ReadInside(where.root, filePath, kind);
            return ReadSigned(where, filePath, kind);
        } catch (const std::exception& e) {
            // A refused copy counts as missing.
            reason = e.what();
        }
    }
    Asset::ReportIgnored(filePath, reason);
    return std::nullopt;
}

}  // namespace

void Asset::ReportIgnored(const std::string& path, const std::string& reason) {
    {
        std::lock_guard<std::mutex> g(g_rejectedLock);
        // The path alone is the key, so a later refusal for another reason stays silent until a
        // reset.
        if (!g_rejected.insert(path).second) return;
    }
    Platform::Console::LogWarning("Ignored file '" + Platform::PathGuard::Escaped(path) + "': " + reason);
}

std::optional<Bytes> Asset::LoadByteFile(const std::string& filePath, FileKind kind) {
    return ReadFile(filePath, false, kind);
}

void Asset::InstallAsResourceReader() {
    ResourceFileAccess::SetByteFileLoader([](const std::string& path) { return Asset::LoadByteFile(path); });
}

std::optional<Bytes> Asset::LoadVerifiedByteFile(const std::string& filePath, FileKind kind) {
    return ReadFile(filePath, true, kind);
}

std::optional<std::string> Asset::LoadStringFile(const std::string& filePath, FileKind kind) {
    auto bytes = LoadByteFile(filePath, kind);
    if (!bytes) return std::nullopt;
    // The bytes are copied unchanged, with no decoding.
    return std::string(bytes->begin(), bytes->end());
}

std::string Asset::NormalizeAssetPath(const std::string& assetUrl) {
    if (assetUrl.rfind("Assets/", 0) == 0) return assetUrl;
    return "Assets/" + assetUrl;
}

// Doubled braces give one literal brace, and a number in braces is replaced by that argument,
// whose text is not scanned again.
std::string Text::Format(std::string_view format, const std::vector<std::string>& args) {
    static const char kBad[] = "Input string was not in a correct format.";
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out.push_back('}');
                ++i;
                continue;
            }
            throw Platform::FormatException(kBad);
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t index = 0;
        bool digits = false;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            index = index * 10 + static_cast<std::size_t>(format[j] - '0');
            // Bounds the number while digits are still being read, so a long run of them cannot
            // overflow index.
            if (index > 1000000) throw Platform::FormatException(kBad);
            digits = true;
            ++j;
        }
        if (!digits || j >= format.size() || format[j] != '}') throw Platform::FormatException(kBad);
        if (index >= args.size())
            throw Platform::FormatException("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        out += args[index];
        // Leaves i on the closing brace; the loop's ++i then steps past it.
        i = j;
    }
    return out;
}

namespace {
// The bundle layer's fallback reads share this class's one lock.
const bool kInstalled = (Asset::InstallAsResourceReader(), true);
}  // namespace

}  // namespace Corvane::Runtime::Utility

namespace Corvane::Runtime::Utility {

Platform::Ref<Platform::EngineObject> Asset::Load(const std::string& assetUrl, const Platform::TypeInfo* type) {
    // The leading :: is needed, as plain Asset names this class here. Without a record the caller
    // gets an empty reference.
    auto record = ::Corvane::Runtime::Asset::Load(NormalizeAssetPath(assetUrl), type);
    if (!record) return {};
    return record->asset;
}

Platform::Ref<Platform::EngineObject> Asset::Load(const std::string& assetUrl) {
    return Load(assetUrl, Platform::TypeOf<Platform::EngineObject>());
}

// Normalises the path as Load does, so "a.png" and "Assets/a.png" release the same entry.
void Asset::UnLoad(const std::string& assetUrl) {
    ::Corvane::Runtime::Asset::ReleaseBundledAsset(NormalizeAssetPath(assetUrl));
}

}  // namespace Corvane::Runtime::Utility
