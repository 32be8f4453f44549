// The binary manifest: which bundle holds each asset path and which bundles
// that bundle needs. Built by the build tools, read once per Versions::Initialize.
//
//   Manifest m;  m.LoadFromBinary(bytes);        // throws on a malformed file
//   const auto& deps = m.GetDependencies("Assets/UI/Logo.png");   // own bundle first
//
// Immutable after loading; lookups are safe from any thread once loaded.
// LoadFromBinary throws Exception("Invalid manifest file !") for a wrong magic,
// IOException when the data ends early, FormatException for a bad count or
// dependency index, ArgumentException for a repeated asset path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Corvane::Runtime {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// Asset path -> bundle index: one flat table over the manifest's own bytes,
// so a load makes no allocation per asset. Iterates in file order.
class AssetTable {
public:
    struct Entry {
        std::string_view first;  // the asset path
        std::int32_t second;     // its bundle index
    };
    class Iterator {
    public:
        Iterator(const AssetTable* t, std::size_t i) : m_t(t), m_i(i) {}
        Entry operator*() const { return m_t->At(m_i); }
        Iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_i == o.m_i; }

    private:
        const AssetTable* m_t;
        std::size_t m_i;
    };

    // Empties the table; its paths will be views into `text`, which it keeps.
    void Reset(std::vector<std::uint8_t> text);
    void Reserve(std::size_t count);
    std::span<const std::uint8_t> Text() const noexcept { return m_text; }
    // Appends `count` asset records (uint16 length, path, int32 bundle index)
    // read from the text at pos, in file order; returns the position after
    // them. IOException when the text ends first.
    std::size_t AddRecords(std::size_t pos, std::size_t count);
    // Makes the added paths findable; the entry number of the first path
    // added twice, if any (the table then finds nothing).
    std::optional<std::size_t> Index();
    const std::int32_t* Find(std::string_view path) const;

    std::size_t size() const noexcept { return m_entries.size(); }
    bool empty() const noexcept { return m_entries.empty(); }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, m_entries.size()}; }
    Entry At(std::size_t i) const;

private:
    struct Slot {
        std::uint32_t offset;
        std::uint16_t length;
        std::int32_t index;
        std::uint32_t hash;
    };

    std::vector<std::uint8_t> m_text;
    std::vector<Slot> m_entries;        // file order
    std::vector<std::uint64_t> m_slots;  // hash << 32 | entry number + 1; 0 is free
    std::uint64_t m_seed = 0;
};

// Bundle names as the manifest holds them: views into its bytes, valid as
// long as the manifest lives.
using BundleNames = std::span<const std::string_view>;

class ManifestBundle {
public:
    std::string_view name;
    std::int64_t size = 0;
    // The bundle's own name first, then the names of the bundles it needs.
    BundleNames dependencies;
};

class Manifest {
public:
    static constexpr std::uint32_t kMagic = 0x00594F4F;

    Manifest() = default;
    virtual ~Manifest() = default;
    // Moves keep the bytes the names view; a copy would not.
    Manifest(Manifest&&) = default;
    Manifest& operator=(Manifest&&) = default;
    Manifest(const Manifest&) = delete;
    Manifest& operator=(const Manifest&) = delete;

    void LoadFromBinary(std::span<const std::uint8_t> binaryData);
    // The same, keeping the bytes instead of a copy of them.
    void LoadFromBinary(std::vector<std::uint8_t>&& binaryData);

    // The stored dependency array of the asset's bundle; empty for an unknown
    // path. ArgumentOutOfRangeException when the asset names a bundle index
    // outside the bundle list (the rest of the manifest stays usable).
    virtual const BundleNames& GetDependencies(std::string_view assetPath) const;
    // Looks the path up with "Assets/" put in front when it is missing.
    virtual bool Contains(std::string_view assetPath) const;

    std::string version;
    AssetTable assetDict;
    std::vector<ManifestBundle> bundleList;

private:
    // Every bundle's dependency list, one after the other.
    std::vector<std::string_view> m_dependencyNames;
};

// Path-to-names form of the same answers; nothing in the runtime fills it.
class Manifest2 {
public:
    virtual ~Manifest2() = default;
    virtual const std::vector<std::string>& GetDependencies(std::string_view assetPath) const;
    virtual bool Contains(std::string_view assetPath) const;

    std::string version;
    StringMap<std::vector<std::string>> nameWithBundles;
};

// assetPath with "Assets/" in front unless it starts with it (case-sensitive).
std::string WithAssetsPrefix(std::string_view assetPath);

}  // namespace Corvane::Runtime
