// Hand-built manifest and bundle bytes and a temporary resource tree for the
// bundle layer's tests. The byte layouts are written out field by field here,
// independently of the runtime's readers and of the bundle tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "resources/path_manager.h"
#include "testing/temp_folder.h"

namespace Corvane::Runtime::Testing {

using Bytes = std::vector<std::uint8_t>;

inline void Put(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutText(Bytes& b, std::string_view s) {
    Put(b, s.size(), 2);
    b.insert(b.end(), s.begin(), s.end());
}

struct ManifestLayout {
    std::string version = "1.0";
    std::vector<std::pair<std::string, std::int32_t>> assets;
    std::vector<std::pair<std::string, std::int64_t>> bundles;
    std::vector<std::vector<std::int32_t>> deps;  // one list per bundle
};

inline Bytes ManifestBytes(const ManifestLayout& m) {
    Bytes b;
    Put(b, 0x00594F4F, 4);
    PutText(b, m.version);
    Put(b, m.assets.size(), 4);
    for (auto& [p, i] : m.assets) {
        PutText(b, p);
        Put(b, static_cast<std::uint32_t>(i), 4);
    }
    Put(b, m.bundles.size(), 4);
    for (auto& [n, s] : m.bundles) {
        PutText(b, n);
        Put(b, static_cast<std::uint64_t>(s), 8);
    }
    for (auto& d : m.deps) {
        Put(b, d.size(), 2);
        for (auto i : d) Put(b, static_cast<std::uint32_t>(i), 4);
    }
    return b;
}

struct BundleItem {
    std::string path, type;
    std::string data;
};

// An 89-byte prefix, then the container of platform/bundle/FORMAT.md.
inline Bytes BundleFileBytes(const std::vector<BundleItem>& items) {
    Bytes b(89, 0x5A);
    Bytes c = {0x43, 0x56, 0x42, 0x44};
    Put(c, 1, 2);
    Put(c, 0, 2);
    Put(c, items.size(), 4);
    std::uint64_t offset = 12;
    for (auto& it : items) offset += 2 + it.path.size() + 1 + it.type.size() + 16;
    for (auto& it : items) {
        PutText(c, it.path);
        Put(c, it.type.size(), 1);
        c.insert(c.end(), it.type.begin(), it.type.end());
        Put(c, offset, 8);
        Put(c, it.data.size(), 8);
        offset += it.data.size();
    }
    for (auto& it : items) c.insert(c.end(), it.data.begin(), it.data.end());
    b.insert(b.end(), c.begin(), c.end());
    return b;
}

// A download folder and a built-in folder under one temporary root.
class ResourceTree {
public:
    ResourceTree() : root(temp.Path()) {
        std::filesystem::create_directories(root / "download");
        std::filesystem::create_directories(root / "builtin");
        PathManager::SetDownloadDataPath((root / "download").string());
        PathManager::SetPlayerDataPath((root / "builtin").string());
    }
    static std::string ResFolder() { return "Res/" + PathManager::PlatformName() + "/"; }
    // Writes a file under the download (or built-in) folder at a relative path.
    std::string Write(const std::string& relative, const Bytes& bytes, bool builtIn = false) const {
        return temp.Write(std::filesystem::path(builtIn ? "builtin" : "download") / relative, bytes);
    }
    std::string WriteRes(const std::string& name, const Bytes& bytes, bool builtIn = false) const {
        return Write(ResFolder() + name, bytes, builtIn);
    }
    Corvane::Testing::TempFolder temp{"res"};
    std::filesystem::path root;
};

}  // namespace Corvane::Runtime::Testing
