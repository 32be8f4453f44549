#include "loading/utility_asset.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "loading/code_settings.h"
#include "loading/resource_access.h"
#include "resources/asset.h"
#include "resources/bundled_asset.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/resource_file_access.h"

namespace Corvane::Runtime::Utility {
namespace {

std::mutex locker;
std::mutex g_rejectedLock;
std::set<std::string> g_rejected;  // paths already reported

const bool kReset = Platform::RegisterResetHook([] {
    std::lock_guard<std::mutex> g(g_rejectedLock);
    g_rejected.clear();
});


std::optional<Bytes> ReadPlainFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw Platform::IOException("Could not open file '" + path + "'.");
    const std::streamoff size = in.tellg();
    if (size < 0) throw Platform::IOException("Could not read file '" + path + "'.");
    Bytes out(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) throw Platform::IOException("Could not read file '" + path + "'.");
    return out;
}

void ReportRejected(const std::string& path) {
    {
        std::lock_guard<std::mutex> g(g_rejectedLock);
        if (!g_rejected.insert(path).second) return;
    }
    Platform::Console::LogWarning("Ignored unverified file '" + path + "': missing or invalid signature");
}

std::optional<Bytes> ReadFile(const std::string& filePath, bool verify) {
    std::string rejectedPath;
    std::optional<Bytes> result;
    {
        std::lock_guard<std::mutex> g(locker);
        bool isBuiltIn = false;
        std::string actual = ResourceAccess::GetActualPath(filePath, isBuiltIn);
        if (isBuiltIn) return ResourceAccess::ReadAllBytesInApp(actual);
        result = ReadPlainFile(actual);
        if (!result || !verify || !CodeSettings::SignatureCheck()) return result;
        auto sig = ReadPlainFile(actual + CodeSettings::kSignatureSuffix);
        if (sig && Crypto::VerifyEd25519(CodeSettings::SignaturePublicKey(), *result, *sig)) return result;
        rejectedPath = actual;
    }
    ReportRejected(rejectedPath);
    return std::nullopt;
}

}  // namespace

std::optional<Bytes> Asset::LoadByteFile(const std::string& filePath) { return ReadFile(filePath, false); }

void Asset::InstallAsResourceReader() {
    ResourceFileAccess::SetByteFileLoader([](const std::string& path) { return Asset::LoadByteFile(path); });
}

std::optional<Bytes> Asset::LoadVerifiedByteFile(const std::string& filePath) { return ReadFile(filePath, true); }

std::optional<std::string> Asset::LoadStringFile(const std::string& filePath) {
    auto bytes = LoadByteFile(filePath);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string Asset::NormalizeAssetPath(const std::string& assetUrl) {
    if (assetUrl.rfind("Assets/", 0) == 0) return assetUrl;
    return "Assets/" + assetUrl;
}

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
            if (index > 1000000) throw Platform::FormatException(kBad);
            digits = true;
            ++j;
        }
        if (!digits || j >= format.size() || format[j] != '}') throw Platform::FormatException(kBad);
        if (index >= args.size())
            throw Platform::FormatException("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        out += args[index];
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
    auto record = ::Corvane::Runtime::Asset::Load(NormalizeAssetPath(assetUrl), type);
    if (!record) return {};
    return record->asset;
}

Platform::Ref<Platform::EngineObject> Asset::Load(const std::string& assetUrl) {
    return Load(assetUrl, Platform::TypeOf<Platform::EngineObject>());
}

void Asset::UnLoad(const std::string& assetUrl) {
    ::Corvane::Runtime::Asset::ReleaseBundledAsset(NormalizeAssetPath(assetUrl));
}

}  // namespace Corvane::Runtime::Utility
