/*
 * Parses the binary manifest and answers which bundles an asset path needs. LoadFromBinary hands
 * the bytes to AssetTable, which notes where each path lies and indexes the paths by hash, then
 * reads the bundle list and one dependency list per bundle. The table needs Reset, AddRecords and
 * Index in that order, since Find returns null until Index has built the slots. A lookup goes from
 * path to bundle index to that bundle's list; Manifest2 answers from nameWithBundles instead.
 */
#include "resources/manifest.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>

#include "platform/base/errors.h"

namespace Corvane::Runtime {

namespace {
using Platform::FormatException;

// The lookups return references, so an unknown path needs an empty result that outlives the call.
const std::vector<std::string> kEmpty;
const BundleNames kNoNames{};
constexpr std::string_view kAssets = "Assets/";

// Reads little-endian values front to back; m_pos never passes the end of the data. A copy shares
// the bytes but has its own position, which allows a second pass.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> d) : m_d(d) {}
    std::size_t Remaining() const { return m_d.size() - m_pos; }
    std::size_t Position() const { return m_pos; }
    const std::uint8_t* Take(std::size_t n) {
        // Compared with what is left rather than as m_pos + n, which could wrap for a huge n.
        if (n > Remaining()) throw Platform::IOException("Unable to read beyond the end of the stream.");
        const std::uint8_t* p = m_d.data() + m_pos;
        m_pos += n;
        return p;
    }
    std::uint64_t Uint(std::size_t bytes) {
        const std::uint8_t* p = Take(bytes);
        std::uint64_t v = 0;
        // Bytes 0x34 0x12 give 0x1234, whatever the byte order of the host.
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
    // Divides because a product could overflow: with 100 bytes left and records of 12, a count of
    // 8 passes and 9 throws.
    if (static_cast<std::uint64_t>(count) > r.Remaining() / minRecord)
        throw FormatException(std::string("Manifest ") + what + " count " + std::to_string(count) +
                              " exceeds the data.");
    return static_cast<std::size_t>(count);
}

bool HasAssetsPrefix(std::string_view p) { return p.substr(0, kAssets.size()) == kAssets; }
}  // namespace

namespace {

std::uint64_t Random64() {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

// One seed per process, so that paths cannot be chosen to collide.
const std::uint64_t kSeed = Random64();

// memcpy, as the address may be unaligned. The value follows the host's byte order, so the hashes
// are usable only within this process, as kSeed already implies.
std::uint64_t Read8(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
std::uint64_t Read4(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint64_t Mum(std::uint64_t a, std::uint64_t b) {
    __extension__ typedef unsigned __int128 u128;
    const u128 r = static_cast<u128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

// File-local, so the loops that call it can inline it.
inline std::uint32_t HashPath(const std::uint8_t* p, std::size_t n, std::uint64_t seed) {
    constexpr std::uint64_t k1 = 0xa0761d6478bd642full, k2 = 0xe7037ed1a0b428dbull, k3 = 0x8ebc6af09c88c6e3ull;
    // The length is mixed in because short tails alone can coincide: "x" and "xxx" give the same a
    // below.
    std::uint64_t h = seed ^ k1 ^ (n * k3);
    while (n > 16) {
        h = Mum(Read8(p) ^ k2, Read8(p + 8) ^ h);
        p += 16;
        n -= 16;
    }
    std::uint64_t a = 0, b = 0;
    // Two reads that may overlap cover the tail without a byte loop: 11 bytes are read as 0 to 7
    // and 3 to 10, 5 bytes as 0 to 3 and 1 to 4.
    if (n >= 8) {
        a = Read8(p);
        b = Read8(p + n - 8);
    } else if (n >= 4) {
        a = Read4(p);
        b = Read4(p + n - 4);
    } else if (n > 0) {
        a = static_cast<std::uint64_t>(p[0]) << 16 | static_cast<std::uint64_t>(p[n >> 1]) << 8 | p[n - 1];
    }
    const std::uint64_t r = Mum(k1 ^ a, k2 ^ b ^ h);
    return static_cast<std::uint32_t>(r ^ (r >> 32));
}

}  // namespace

// The slots go too, as they number entries of the old text. The seed must stay the same from
// AddRecords to Find, or stored paths would not be found.
void AssetTable::Reset(std::vector<std::uint8_t> text) {
    m_text = std::move(text);
    m_entries.clear();
    m_slots.clear();
    m_seed = kSeed;
}

void AssetTable::Reserve(std::size_t count) { m_entries.reserve(count); }

// pos must not exceed the text size, or size - pos wraps. A record is a 2-byte length, the path
// and a 4-byte bundle index: at pos 10 with length 5, the path is at 12 to 16, the index at 17 to
// 20, and the next record starts at 21. Returns the position after the last record.
std::size_t AssetTable::AddRecords(std::size_t pos, std::size_t count) {
    // The hot loop of a large manifest: records read in place, bounds checked against the end.
    const std::uint8_t* const base = m_text.data();
    const std::size_t size = m_text.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (size - pos < 2) throw Platform::IOException("Unable to read beyond the end of the stream.");
        const auto n = static_cast<std::uint16_t>(base[pos] | base[pos + 1] << 8);
        pos += 2;
        if (size - pos < std::size_t{n} + 4) throw Platform::IOException("Unable to read beyond the end of the stream.");
        std::uint32_t index;
        std::memcpy(&index, base + pos + n, 4);
        if constexpr (std::endian::native == std::endian::big) index = __builtin_bswap32(index);
        // The offset fits in 32 bits because LoadFromBinary refuses larger data. The bundle index
        // is stored unchecked; Manifest::GetDependencies tests it.
        m_entries.push_back({static_cast<std::uint32_t>(pos), n, static_cast<std::int32_t>(index),
                             HashPath(base + pos, n, m_seed)});
        pos += std::size_t{n} + 4;
    }
    return pos;
}

// Open addressing with linear probing. The slot count is a power of two, so a mask can replace the
// modulo, and at least twice the entry count (9 entries get 32 slots), so a free slot remains and
// the probes end. Returns the first entry that repeats an earlier path, or nullopt.
std::optional<std::size_t> AssetTable::Index() {
    std::size_t slots = 16;
    while (slots < m_entries.size() * 2) slots <<= 1;
    m_slots.assign(slots, 0);
    const std::size_t mask = slots - 1;
    constexpr std::size_t kAhead = 16;  // slots are fetched this many entries early
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        if (k + kAhead < m_entries.size()) __builtin_prefetch(&m_slots[m_entries[k + kAhead].hash & mask], 1);
        const Slot& e = m_entries[k];
        const std::uint64_t tag = static_cast<std::uint64_t>(e.hash) << 32;
        for (std::size_t i = e.hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0) {
                // The upper 32 bits hold the hash, the lower ones the entry number plus one. The
                // plus one keeps entry 0 with hash 0 from looking like an empty slot.
                m_slots[i] = tag | (k + 1);
                break;
            }
            if ((slot & ~0xFFFFFFFFull) != tag) continue;
            const Slot& other = m_entries[(slot & 0xFFFFFFFFull) - 1];
            if (other.length == e.length && std::memcmp(m_text.data() + other.offset, m_text.data() + e.offset, e.length) == 0) {
                // After a duplicate no slots are left, so Find returns null for every path.
                m_slots.clear();
                return k;
            }
        }
    }
    return std::nullopt;
}

const std::int32_t* AssetTable::Find(std::string_view path) const {
    // Without slots the mask would wrap and the probe would read outside the array. Stored lengths
    // have 16 bits, so a longer path cannot match.
    if (m_slots.empty() || path.size() > UINT16_MAX) return nullptr;
    const auto* p = reinterpret_cast<const std::uint8_t*>(path.data());
    const std::uint32_t hash = HashPath(p, path.size(), m_seed);
    const std::uint64_t tag = static_cast<std::uint64_t>(hash) << 32;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_slots[i];
        // Single slots are never emptied, so a stored path has no gap between its first slot and
        // its own; a gap proves it absent.
        if (slot == 0) return nullptr;
        if ((slot & ~0xFFFFFFFFull) != tag) continue;
        const Slot& e = m_entries[(slot & 0xFFFFFFFFull) - 1];
        if (e.length == path.size() && (path.empty() || std::memcmp(m_text.data() + e.offset, p, path.size()) == 0))
            return &e.index;
    }
}

AssetTable::Entry AssetTable::At(std::size_t i) const {
    const Slot& e = m_entries[i];
    return {std::string_view(reinterpret_cast<const char*>(m_text.data()) + e.offset, e.length), e.index};
}

std::string WithAssetsPrefix(std::string_view assetPath) {
    if (HasAssetsPrefix(assetPath)) return std::string(assetPath);
    std::string s;
    s.reserve(kAssets.size() + assetPath.size());
    s.append(kAssets).append(assetPath);
    return s;
}

void Manifest::LoadFromBinary(std::span<const std::uint8_t> binaryData) {
    LoadFromBinary(std::vector<std::uint8_t>(binaryData.begin(), binaryData.end()));
}

void Manifest::LoadFromBinary(std::vector<std::uint8_t>&& binaryData) {
    if (binaryData.size() > UINT32_MAX) throw FormatException("Manifest is larger than 4 GiB.");
    // The paths stay where they are in the file; the table keeps the bytes.
    assetDict.Reset(std::move(binaryData));
    const std::span<const std::uint8_t> data = assetDict.Text();
    Reader r(data);
    if (static_cast<std::uint32_t>(r.Uint(4)) != kMagic) throw Platform::Exception("Invalid manifest file !");
    version = r.Text();

    // An asset record takes at least 2 + 4 bytes; a bundle at least 2 + 8, plus 2 for its dependency count.
    const std::size_t assetCount = CheckedCount(r.Int32(), 6, r, "asset");
    assetDict.Reserve(assetCount);
    const std::size_t pos = assetDict.AddRecords(r.Position(), assetCount);
    // AddRecords read the bytes directly, so r is moved past them here; otherwise the bundle count
    // would be read from the first asset record.
    r.Take(pos - r.Position());
    if (auto repeated = assetDict.Index())
        throw Platform::ArgumentException("An item with the same key has already been added. Key: " +
                                          std::string(assetDict.At(*repeated).first));

    const std::size_t bundleCount = CheckedCount(r.Int32(), 12, r, "bundle");
    bundleList = {};
    bundleList.reserve(bundleCount);
    for (std::size_t i = 0; i < bundleCount; ++i) {
        ManifestBundle b;
        const auto n = static_cast<std::size_t>(r.Uint(2));
        b.name = {reinterpret_cast<const char*>(r.Take(n)), n};
        b.size = r.Int64();
        bundleList.push_back(b);
    }
    // The lists are measured first, so that one array holds them all.
    std::size_t total = 0;
    {
        // A copy, so that r still stands at the first list for the second pass.
        Reader scan = r;
        for (std::size_t i = 0; i < bundleCount; ++i) {
            auto d = static_cast<std::size_t>(scan.Uint(2));
            if (d > scan.Remaining() / 4) throw Platform::IOException("Unable to read beyond the end of the stream.");
            scan.Take(4 * d);
            total += d + 1;
        }
    }
    m_dependencyNames.clear();
    // Without this a later push_back could move the array and invalidate the pointers already
    // given to BundleNames.
    m_dependencyNames.reserve(total);
    for (std::size_t i = 0; i < bundleCount; ++i) {
        const auto d = static_cast<std::size_t>(r.Uint(2));
        const std::size_t first = m_dependencyNames.size();
        // The own name comes first, as BundledAsset::Load expects: bundle "a" depending on index
        // 2, named "c", gets the list "a", "c". That is why total counts d + 1.
        m_dependencyNames.push_back(bundleList[i].name);
        for (std::size_t k = 0; k < d; ++k) {
            std::int32_t index = r.Int32();
            // An index may point to a later bundle, since the names were all read above.
            if (index < 0 || static_cast<std::size_t>(index) >= bundleCount)
                throw FormatException("Manifest bundle " + std::string(bundleList[i].name) + " depends on bundle " +
                                      std::to_string(index) + " outside the bundle list of " +
                                      std::to_string(bundleCount) + ".");
            m_dependencyNames.push_back(bundleList[static_cast<std::size_t>(index)].name);
        }
        bundleList[i].dependencies = BundleNames(m_dependencyNames.data() + first, d + 1);
    }
}

// Looks the path up as given, while Contains adds a missing prefix first. An unknown path gives an
// empty list.
const BundleNames& Manifest::GetDependencies(std::string_view assetPath) const {
    const std::int32_t* index = assetDict.Find(assetPath);
    if (!index) return kNoNames;
    // An asset naming a bundle outside the list fails alone, at its lookups.
    if (*index < 0 || static_cast<std::size_t>(*index) >= bundleList.size())
        throw Platform::ArgumentOutOfRangeException("Index was out of range. Must be non-negative and less than the size of the collection.", "index");
    return bundleList[static_cast<std::size_t>(*index)].dependencies;
}

bool Manifest::Contains(std::string_view assetPath) const {
    // "UI/a.png" and "Assets/UI/a.png" reach the same entry; a path that has the prefix needs no
    // new string.
    if (HasAssetsPrefix(assetPath)) return assetDict.Find(assetPath) != nullptr;
    return assetDict.Find(WithAssetsPrefix(assetPath)) != nullptr;
}

// The reference points into the map or to kEmpty, so it must not be kept past a change of the map.
const std::vector<std::string>& Manifest2::GetDependencies(std::string_view assetPath) const {
    auto it = nameWithBundles.find(assetPath);
    return it == nameWithBundles.end() ? kEmpty : it->second;
}

bool Manifest2::Contains(std::string_view assetPath) const {
    if (HasAssetsPrefix(assetPath)) return nameWithBundles.find(assetPath) != nameWithBundles.end();
    return nameWithBundles.find(WithAssetsPrefix(assetPath)) != nameWithBundles.end();
}

}  // namespace Corvane::Runtime
