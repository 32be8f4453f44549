#include "resources/resource_file_access.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/app/application.h"
#include "platform/base/statics.h"

namespace Corvane::Runtime {

namespace {
using Platform::Application;
using Platform::RuntimePlatform;

std::mutex s_lock;
ResourceFileAccess::ByteFileLoader s_loader;
const bool kReset = Platform::RegisterResetHook([] { s_loader = {}; });

bool IsFile(const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}
}  // namespace

std::string ResourceFileAccess::PlatformName() {
    switch (Application::Platform()) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::WindowsPlayer: return "Windows";
        case RuntimePlatform::IPhonePlayer: return "iOS";
        case RuntimePlatform::OSXPlayer: return "MacOS";
        case RuntimePlatform::WebGLPlayer: return "WebGL";
        default: return "Unsupported";
    }
}

std::string ResourceFileAccess::GetDownloadDataPath(const std::string& file) {
    return Application::PersistentDataPath() + "/" + file;
}

std::string ResourceFileAccess::GetActualPath(const std::string& file, bool& isBuiltIn) {
    isBuiltIn = false;
    std::string download = GetDownloadDataPath(file);
    if (IsFile(download)) return download;
    isBuiltIn = true;
    return Application::StreamingAssetsPath() + "/" + file;
}

ByteArray ResourceFileAccess::ReadAllBytes(const std::string& fullPath) {
    if (!IsFile(fullPath)) return std::nullopt;
    std::ifstream f(fullPath, std::ios::binary);
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return bytes;
}

ByteArray ResourceFileAccess::ReadAllBytesInApp(const std::string& filePath) { return ReadAllBytes(filePath); }

ByteArray ResourceFileAccess::LoadByteFile(const std::string& relativePath) {
    ByteFileLoader loader = s_loader;
    if (loader) return loader(relativePath);
    std::lock_guard<std::mutex> g(s_lock);
    bool builtIn = false;
    std::string path = GetActualPath(relativePath, builtIn);
    return builtIn ? ReadAllBytesInApp(path) : ReadAllBytes(path);
}

void ResourceFileAccess::SetByteFileLoader(ByteFileLoader loader) { s_loader = std::move(loader); }

}  // namespace Corvane::Runtime
