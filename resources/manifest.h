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

class ManifestBundle {
public:
    std::string name;
    std::int64_t size = 0;
    // The bundle's own name first, then the names of the bundles it needs.
    std::vector<std::string> dependencies;
};

class Manifest {
public:
    static constexpr std::uint32_t kMagic = 0x00594F4F;

    virtual ~Manifest() = default;

    void LoadFromBinary(std::span<const std::uint8_t> binaryData);

    // The stored dependency array of the asset's bundle; empty for an unknown
    // path. ArgumentOutOfRangeException when the asset names a bundle index
    // outside the bundle list (the rest of the manifest stays usable).
    virtual const std::vector<std::string>& GetDependencies(std::string_view assetPath) const;
    // Looks the path up with "Assets/" put in front when it is missing.
    virtual bool Contains(std::string_view assetPath) const;

    std::string version;
    StringMap<std::int32_t> assetDict;
    std::vector<ManifestBundle> bundleList;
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
