// The engine's asset bundles: a container of typed assets (see FORMAT.md)
// loaded from a file at a byte offset (mapped, not copied) or from memory.
//
//   auto b = AssetBundle::LoadFromFile(path, 89);          // null when it fails
//   Ref<EngineObject> a = b->LoadAsset("Assets/Text/Hello.txt", TypeOf<DataAsset>());
//   b->Unload();                                            // a now tests false
//
// A bundle owns the objects it loaded until it is unloaded. A failed load
// returns null and writes one error line to the console. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/type_registry.h"
#include "platform/bundle/bundle_assets.h"

namespace Corvane::Platform {

// The parsed index of one container; Parse checks every field against the data.
struct BundleIndex {
    enum class Kind : std::uint8_t { Data, Image, Template };
    struct Entry {
        std::string path;
        Kind kind = Kind::Data;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    std::vector<Entry> entries;

    static constexpr std::uint8_t kMagic[4] = {0x43, 0x56, 0x42, 0x44};  // "CVBD"
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 12;

    // Throws FormatException with the reason when the container is malformed.
    static BundleIndex Parse(std::span<const std::uint8_t> container);
    static const char* KindName(Kind k);
};

class AssetBundle {
public:
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // Maps the file and reads the container that starts at offset.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::uint64_t offset = 0);
    // Copies the container bytes.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::span<const std::uint8_t> container);
    // Takes the bytes of a whole file whose container starts at offset (no copy).
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<std::uint8_t>&& file, std::size_t offset,
                                                       std::string source);

    // The asset at path when its class is assignable to type (null: any
    // engine object). Loading one path twice returns the same object. None
    // when the path is unknown, the type does not match, the data does not
    // decode or the bundle was unloaded.
    Ref<EngineObject> LoadAsset(std::string_view path, const TypeInfo* type = nullptr);
    bool Contains(std::string_view path) const;
    std::vector<std::string> GetAllAssetNames() const;

    // Releases the container's bytes and destroys every object loaded from it.
    void Unload();
    bool IsUnloaded() const noexcept { return m_unloaded; }
    const std::string& Source() const noexcept { return m_source; }

    // Bundles loaded and not yet unloaded, process-wide.
    static std::size_t LoadedCount();

private:
    struct Storage;
    AssetBundle() = default;
    static std::shared_ptr<AssetBundle> Open(std::unique_ptr<Storage> storage, std::string source);
    std::span<const std::uint8_t> Bytes() const;

    std::unique_ptr<Storage> m_storage;
    std::string m_source;
    BundleIndex m_index;
    std::map<std::string, std::size_t, std::less<>> m_byPath;
    std::map<std::size_t, std::shared_ptr<BundleAsset>> m_loaded;
    bool m_unloaded = false;
};

}  // namespace Corvane::Platform
