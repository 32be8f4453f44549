/*
 * Reads a resource file by relative path, through the installed loader if there is one, otherwise
 * by resolving and reading it under one lock.
 */
#include "resources/resource_file_access.h"

#include <mutex>

#include "platform/base/statics.h"
#include "resources/file_helper.h"
#include "resources/path_manager.h"

namespace Corvane::Runtime {

namespace {
std::mutex s_lock;
ResourceFileAccess::ByteFileLoader s_loader;
const bool kReset = Platform::RegisterResetHook([] { s_loader = {}; });
}  // namespace

ByteArray ResourceFileAccess::LoadByteFile(const std::string& relativePath) {
    // The copy keeps the function alive should it be replaced during its own call. It runs without
    // s_lock, so it does its own locking.
    ByteFileLoader loader = s_loader;
    if (loader) return loader(relativePath);
    std::lock_guard<std::mutex> g(s_lock);
    bool builtIn = false;
    std::string path = PathManager::GetActualPath(relativePath, builtIn);
    return builtIn ? FileHelper::ReadAllBytesInApp(path) : FileHelper::ReadAllBytes(path);
}

void ResourceFileAccess::SetByteFileLoader(ByteFileLoader loader) { s_loader = std::move(loader); }

}  // namespace Corvane::Runtime
