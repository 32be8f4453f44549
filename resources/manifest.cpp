#include "resources/manifest.h"

#include "platform/base/errors.h"

namespace Corvane::Runtime {

namespace {
using Platform::FormatException;

const std::vector<std::string> kEmpty;
constexpr std::string_view kAssets = "Assets/";

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> d) : m_d(d) {}
    std::size_t Remaining() const { return m_d.size() - m_pos; }
    const std::uint8_t* Take(std::size_t n) {
        if (n > Remaining()) throw Platform::IOException("Unable to read beyond the end of the stream.");
        const std::uint8_t* p = m_d.data() + m_pos;
        m_pos += n;
        return p;
    }
    std::uint64_t Uint(std::size_t bytes) {
        const std::uint8_t* p = Take(bytes);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        return v;
    }
    std::int32_t Int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Uint(4))); }
    std::int64_t Int64() { return static_cast<std::int64_t>(Uint(8)); }
    std::string Text() {
        auto n = static_cast<std::size_t>(Uint(2));
        return std::string(reinterpret_cast<const char*>(Take(n)), n);
    }

private:
    std::span<const std::uint8_t> m_d;
    std::size_t m_pos = 0;
};

// A count must be non-negative and leave room for that many records of at
// least minRecord bytes, so no count can make the reader reserve or loop past the data.
std::size_t CheckedCount(std::int64_t count, std::size_t minRecord, const Reader& r, const char* what) {
    if (count < 0) throw FormatException(std::string("Manifest ") + what + " count " + std::to_string(count) + " is negative.");
    if (static_cast<std::uint64_t>(count) > r.Remaining() / minRecord)
        throw FormatException(std::string("Manifest ") + what + " count " + std::to_string(count) +
                              " exceeds the data.");
    return static_cast<std::size_t>(count);
}

bool HasAssetsPrefix(std::string_view p) { return p.substr(0, kAssets.size()) == kAssets; }
}  // namespace

std::string WithAssetsPrefix(std::string_view assetPath) {
    if (HasAssetsPrefix(assetPath)) return std::string(assetPath);
    std::string s;
    s.reserve(kAssets.size() + assetPath.size());
    s.append(kAssets).append(assetPath);
    return s;
}

void Manifest::LoadFromBinary(std::span<const std::uint8_t> binaryData) {
    Reader r(binaryData);
    if (static_cast<std::uint32_t>(r.Uint(4)) != kMagic) throw Platform::Exception("Invalid manifest file !");
    version = r.Text();

    // An asset record takes at least 2 + 4 bytes; a bundle at least 2 + 8, plus 2 for its dependency count.
    const std::size_t assetCount = CheckedCount(r.Int32(), 6, r, "asset");
    assetDict = {};
    assetDict.reserve(assetCount);
    for (std::size_t i = 0; i < assetCount; ++i) {
        std::string path = r.Text();
        std::int32_t index = r.Int32();
        auto [it, added] = assetDict.emplace(std::move(path), index);
        if (!added)
            throw Platform::ArgumentException("An item with the same key has already been added. Key: " + it->first);
    }

    const std::size_t bundleCount = CheckedCount(r.Int32(), 12, r, "bundle");
    bundleList = {};
    bundleList.reserve(bundleCount);
    for (std::size_t i = 0; i < bundleCount; ++i) {
        ManifestBundle b;
        b.name = r.Text();
        b.size = r.Int64();
        bundleList.push_back(std::move(b));
    }
    for (std::size_t i = 0; i < bundleCount; ++i) {
        auto d = static_cast<std::size_t>(r.Uint(2));
        if (d > r.Remaining() / 4) throw Platform::IOException("Unable to read beyond the end of the stream.");
        std::vector<std::string> names;
        names.reserve(d + 1);
        names.push_back(bundleList[i].name);
        for (std::size_t k = 0; k < d; ++k) {
            std::int32_t index = r.Int32();
            if (index < 0 || static_cast<std::size_t>(index) >= bundleCount)
                throw FormatException("Manifest bundle " + bundleList[i].name + " depends on bundle " +
                                      std::to_string(index) + " outside the bundle list of " +
                                      std::to_string(bundleCount) + ".");
            names.push_back(bundleList[static_cast<std::size_t>(index)].name);
        }
        bundleList[i].dependencies = std::move(names);
    }
}

const std::vector<std::string>& Manifest::GetDependencies(std::string_view assetPath) const {
    auto it = assetDict.find(assetPath);
    if (it == assetDict.end()) return kEmpty;
    // An asset naming a bundle outside the list fails alone, at its lookups.
    if (it->second < 0 || static_cast<std::size_t>(it->second) >= bundleList.size())
        throw Platform::ArgumentOutOfRangeException("Index was out of range. Must be non-negative and less than the size of the collection.", "index");
    return bundleList[static_cast<std::size_t>(it->second)].dependencies;
}

bool Manifest::Contains(std::string_view assetPath) const {
    if (HasAssetsPrefix(assetPath)) return assetDict.find(assetPath) != assetDict.end();
    return assetDict.find(WithAssetsPrefix(assetPath)) != assetDict.end();
}

const std::vector<std::string>& Manifest2::GetDependencies(std::string_view assetPath) const {
    auto it = nameWithBundles.find(assetPath);
    return it == nameWithBundles.end() ? kEmpty : it->second;
}

bool Manifest2::Contains(std::string_view assetPath) const {
    if (HasAssetsPrefix(assetPath)) return nameWithBundles.find(assetPath) != nameWithBundles.end();
    return nameWithBundles.find(WithAssetsPrefix(assetPath)) != nameWithBundles.end();
}

}  // namespace Corvane::Runtime
