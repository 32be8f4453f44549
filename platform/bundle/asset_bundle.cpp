/*
 * Loads a container of typed assets from a mapped file or from memory and decodes its entries on
 * request. Each load function fills a Storage with the bytes and the position where the container
 * starts, then hands it to Open, which has the index parsed and checked before the bundle counts
 * as loaded. LoadAsset finds an entry by path, decodes it at its first successful request and
 * keeps the object for later ones. Entry offsets are relative to the start of the container, not
 * of the file. Unload ends all of this: lookups on the bundle then find nothing.
 */
#include "platform/bundle/asset_bundle.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/base/errors.h"
#include "platform/console/console.h"

namespace Corvane::Platform {

CORVANE_REGISTER_TYPE(EngineObject, "Corvane.Platform.EngineObject", Object)
CORVANE_REGISTER_TYPE(BundleAsset, "Corvane.Platform.BundleAsset", EngineObject)
CORVANE_REGISTER_TYPE(DataAsset, "Corvane.Platform.DataAsset", BundleAsset)
CORVANE_REGISTER_TYPE(ImageAsset, "Corvane.Platform.ImageAsset", BundleAsset)
CORVANE_REGISTER_TYPE(SceneTemplate, "Corvane.Platform.SceneTemplate", BundleAsset)

namespace {

// Raised in Open after a successful parse and lowered once per bundle, by Unload or by the
// destructor; m_unloaded decides which of the two does it.
std::atomic<std::size_t> s_loadedCount{0};

// Forward-only cursor over the container. Take moves it only after its bounds check, so m_pos
// never passes the end and Remaining cannot wrap below zero.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> d) : m_d(d) {}
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_d.size() - m_pos; }
    const std::uint8_t* Take(std::size_t n, const char* what) {
        // Compares with what is left instead of adding n to the position, since that sum could
        // overflow for a huge n.
        if (n > Remaining())
            throw FormatException(std::string("Bundle container is truncated in ") + what + ".");
        const std::uint8_t* p = m_d.data() + m_pos;
        m_pos += n;
        return p;
    }
    std::uint64_t Uint(std::size_t bytes, const char* what) {
        const std::uint8_t* p = Take(bytes, what);
        std::uint64_t v = 0;
        // The lowest byte comes first: the bytes 0x2C 0x01 give 0x2C + (0x01 << 8) = 300. At most
        // 8 bytes fit the result.
        for (std::size_t i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        return v;
    }

private:
    std::span<const std::uint8_t> m_d;
    std::size_t m_pos = 0;
};

// Names match exactly, including case. On false, kind keeps its earlier value.
bool KindFromName(std::string_view name, BundleIndex::Kind& kind) {
    if (name == "data") kind = BundleIndex::Kind::Data;
    else if (name == "image") kind = BundleIndex::Kind::Image;
    else if (name == "template") kind = BundleIndex::Kind::Template;
    else return false;
    return true;
}

// "Assets/Text/Hello.txt" gives "Hello" and "a.tar.gz" gives "a.tar". A name whose only dot comes
// first, such as ".config", stays whole.
std::string FileStem(std::string_view path) {
    auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace

const char* BundleIndex::KindName(Kind k) {
    switch (k) {
        case Kind::Data: return "data";
        case Kind::Image: return "image";
        case Kind::Template: return "template";
    }
    return "?";
}

// Reads the header, then all entries, then checks their ranges in a second pass. LoadAsset does
// its pointer arithmetic without further checks, so it depends on every range having been verified
// here.
BundleIndex BundleIndex::Parse(std::span<const std::uint8_t> container) {
    Reader r(container);
    const std::uint8_t* magic = r.Take(4, "the header");
    if (std::memcmp(magic, kMagic, 4) != 0) throw FormatException("Bundle container has a wrong magic.");
    auto version = r.Uint(2, "the header");
    if (version != kVersion)
        throw FormatException("Bundle container version " + std::to_string(version) + " is not supported.");
    auto flags = r.Uint(2, "the header");
    if (flags != 0) throw FormatException("Bundle container flags " + std::to_string(flags) + " are not supported.");
    auto count = r.Uint(4, "the header");
    // The smallest entry takes 2 + 1 + 1 + 16 bytes; a larger count cannot fit.
    if (count > r.Remaining() / 20)
        throw FormatException("Bundle container entry count " + std::to_string(count) + " exceeds its size.");

    BundleIndex index;
    // The check above ties count to the bytes present, so a few header bytes cannot demand a huge
    // reservation.
    index.entries.reserve(static_cast<std::size_t>(count));
    // Holds views into the path strings of index.entries. It is filled only after the last
    // push_back, because a reallocation of the vector could leave views of short strings dangling.
    std::set<std::string_view> seen;
    for (std::uint64_t i = 0; i < count; ++i) {
        Entry e;
        auto pathLen = static_cast<std::size_t>(r.Uint(2, "the index"));
        if (pathLen == 0) throw FormatException("Bundle container entry " + std::to_string(i) + " has an empty path.");
        e.path.assign(reinterpret_cast<const char*>(r.Take(pathLen, "the index")), pathLen);
        auto typeLen = static_cast<std::size_t>(r.Uint(1, "the index"));
        std::string_view typeName(reinterpret_cast<const char*>(r.Take(typeLen, "the index")), typeLen);
        if (!KindFromName(typeName, e.kind))
            throw FormatException("Bundle container entry " + e.path + " has the unknown type '" +
                                  std::string(typeName) + "'.");
        e.offset = r.Uint(8, "the index");
        e.length = r.Uint(8, "the index");
        index.entries.push_back(std::move(e));
    }
    // The index has variable length, so the start of the data is known only once the last entry
    // has been read.
    const std::uint64_t dataStart = r.Position();
    const std::uint64_t size = container.size();
    for (auto& e : index.entries) {
        // The test of offset against size comes before the subtraction, which would otherwise
        // wrap. With size 100, an entry at offset 90 may have length 10 but not 11; an empty entry
        // at offset 100 passes.
        if (e.offset < dataStart || e.offset > size || e.length > size - e.offset)
            throw FormatException("Bundle container entry " + e.path + " lies outside the data.");
        if (!seen.insert(e.path).second)
            throw FormatException("Bundle container holds the path " + e.path + " twice.");
    }
    return index;
}

// Owns the bytes in one of two forms: a non-null map means a file mapping, otherwise copy holds
// them. The offset skips whatever precedes the container.
struct AssetBundle::Storage {
    std::vector<std::uint8_t> copy;  // memory loads
    void* map = nullptr;             // file loads
    std::size_t mapSize = 0;
    std::size_t offset = 0;

    ~Storage() {
        // munmap needs the address and size that mmap was given, which is why offset is kept apart
        // instead of being added to map.
        if (map) munmap(map, mapSize);
    }
    std::span<const std::uint8_t> Bytes() const {
        if (map) return {static_cast<const std::uint8_t*>(map) + offset, mapSize - offset};
        return {copy.data() + offset, copy.size() - offset};
    }
};

AssetBundle::~AssetBundle() {
    // A bundle that failed to open or was already unloaded has the flag set and must not be
    // subtracted.
    if (!m_unloaded) s_loadedCount.fetch_sub(1);
}

std::size_t AssetBundle::LoadedCount() { return s_loadedCount.load(); }

std::span<const std::uint8_t> AssetBundle::Bytes() const {
    return m_storage ? m_storage->Bytes() : std::span<const std::uint8_t>{};
}

// Shared end of every load path. It takes over the storage, so a failed parse also releases the
// mapping or the copy when b goes away.
std::shared_ptr<AssetBundle> AssetBundle::Open(std::unique_ptr<Storage> storage, std::string source) {
    std::shared_ptr<AssetBundle> b(new AssetBundle());
    b->m_storage = std::move(storage);
    b->m_source = std::move(source);
    try {
        b->m_index = BundleIndex::Parse(b->Bytes());
    } catch (const Exception& e) {
        // This bundle was never counted, so the flag keeps its destructor from lowering the count.
        b->m_unloaded = true;
        Console::LogError("Failed to load the asset bundle " + b->m_source + ": " + e.Message());
        return nullptr;
    }
    // Maps each path to its position in entries, which is also the key of m_loaded. Parse has
    // ruled out duplicates, so every emplace inserts.
    for (std::size_t i = 0; i < b->m_index.entries.size(); ++i) b->m_byPath.emplace(b->m_index.entries[i].path, i);
    s_loadedCount.fetch_add(1);
    return b;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::uint64_t offset) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Console::LogError("Failed to load the asset bundle " + path + ": " + std::strerror(errno));
        return nullptr;
    }
    struct stat st {};
    // Opening a directory for reading can succeed, so the file type is checked before its size is
    // used.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Console::LogError("Failed to load the asset bundle " + path + ": not a regular file");
        return nullptr;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // Also refuses an empty file, where 0 >= 0 holds; mmap does not accept a length of zero.
    if (offset >= size) {
        ::close(fd);
        Console::LogError("Failed to load the asset bundle " + path + ": the file holds no data behind offset " +
                          std::to_string(offset));
        return nullptr;
    }
    // Maps from the start of the file because mmap wants a page-aligned file offset, while a
    // container may start anywhere, for example at byte 89. The mapping outlives the descriptor,
    // which can be closed at once.
    void* map = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        Console::LogError("Failed to load the asset bundle " + path + ": " + std::strerror(errno));
        return nullptr;
    }
    auto storage = std::make_unique<Storage>();
    storage->map = map;
    storage->mapSize = static_cast<std::size_t>(size);
    storage->offset = static_cast<std::size_t>(offset);
    return Open(std::move(storage), path);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::span<const std::uint8_t> container) {
    auto storage = std::make_unique<Storage>();
    // The caller's buffer may go away after this call. An empty span is not refused here but fails
    // in Parse as a truncated header.
    storage->copy.assign(container.begin(), container.end());
    return Open(std::move(storage), "(memory)");
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<std::uint8_t>&& file, std::size_t offset,
                                                       std::string source) {
    // Keeps the offset inside the vector, so the size subtraction in Storage::Bytes cannot wrap.
    if (offset >= file.size()) {
        Console::LogError("Failed to load the asset bundle " + source + ": the file holds no data behind offset " +
                          std::to_string(offset));
        return nullptr;
    }
    auto storage = std::make_unique<Storage>();
    storage->copy = std::move(file);
    storage->offset = offset;
    return Open(std::move(storage), std::move(source));
}

bool AssetBundle::Contains(std::string_view path) const {
    return !m_unloaded && m_byPath.find(path) != m_byPath.end();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    if (m_unloaded) return names;
    for (auto& e : m_index.entries) names.push_back(e.path);
    return names;
}

// The type is tested after the object is decoded and kept, so a request with the wrong type
// returns none, yet a later one with a matching type gets the stored object.
Ref<EngineObject> AssetBundle::LoadAsset(std::string_view path, const TypeInfo* type) {
    if (m_unloaded) return {};
    auto it = m_byPath.find(path);
    if (it == m_byPath.end()) return {};
    const std::size_t i = it->second;
    std::shared_ptr<BundleAsset> obj;
    if (auto found = m_loaded.find(i); found != m_loaded.end()) {
        obj = found->second;
    } else {
        const auto& e = m_index.entries[i];
        // Bytes() already starts at the container, so the entry's offset is added to it directly.
        const std::uint8_t* data = Bytes().data() + e.offset;
        const auto len = static_cast<std::size_t>(e.length);
        try {
            // Parse lets only these three kinds through, and each case either sets obj or throws,
            // so obj is not null below.
            switch (e.kind) {
                case BundleIndex::Kind::Data:
                    // Copies the range, so the asset does not point into storage that Unload
                    // releases.
                    obj = std::make_shared<DataAsset>(std::vector<std::uint8_t>(data, data + len));
                    break;
                case BundleIndex::Kind::Image:
                    obj = ImageAsset::DecodePng(data, len);
                    break;
                case BundleIndex::Kind::Template:
                    obj = SceneTemplate::Parse({reinterpret_cast<const char*>(data), len}, FileStem(e.path));
                    break;
            }
        } catch (const Exception& ex) {
            // A failed decode is not remembered: the next request for this path tries again and
            // logs again.
            Console::LogError("Failed to load the asset " + e.path + " from " + m_source + ": " + ex.Message());
            return {};
        }
        obj->SetName(FileStem(e.path));
        m_loaded.emplace(i, obj);
    }
    if (type && !IsAssignableFrom(type, obj->GetType())) return {};
    return Ref<EngineObject>(std::static_pointer_cast<EngineObject>(obj));
}

void AssetBundle::Unload() {
    if (m_unloaded) return;
    // Set first, so that a second call returns early and the destructor does not lower the count
    // again.
    m_unloaded = true;
    s_loadedCount.fetch_sub(1);
    // Others may still share these objects, so clearing the map alone might not end them; each is
    // marked before the bundle lets go of it.
    for (auto& [i, obj] : m_loaded) obj->MarkUnloaded();
    m_loaded.clear();
    m_byPath.clear();
    m_index.entries.clear();
    m_storage.reset();
}

}  // namespace Corvane::Platform
