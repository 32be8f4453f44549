/*
 * Turns a description of bundles and their assets into bundle files and a manifest, and lists such
 * files as text. ReadDescription loads the JSON and the asset data into memory; WriteBuild then
 * checks it all, encodes every bundle, and passes their sizes on to the manifest. Bundles refer to
 * each other by name in the description but by position in the manifest, so the order of the
 * bundles must stay the same throughout a build. Errors in the input are reported as ToolError.
 */
#include "tools/bundles/bundle_writer.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/base/errors.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_assets.h"
#include "resources/manifest.h"

namespace Corvane::Tools {

namespace {

// Appends the low n bytes of v, lowest byte first: Put(b, 0x1234, 2) adds 0x34, then 0x12. Higher
// bytes are dropped without notice, so callers must check the range where a value may not fit.
void Put(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutText16(Bytes& b, const std::string& s, const char* what) {
    // The length is stored in two bytes, so a longer text would get a wrong length and shift
    // everything read after it.
    if (s.size() > 0xFFFF) throw ToolError(std::string(what) + " is longer than 65535 bytes: " + s.substr(0, 40) + "...");
    Put(b, s.size(), 2);
    b.insert(b.end(), s.begin(), s.end());
}

// A relative name that stays inside its folder: no root, no "..", no backslash, no empty part.
bool IsContainedName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    // getline yields no empty part after a final slash, so "a/b/" passes the loop and has to be
    // refused here; "a//b" is caught inside it.
    return name.back() != '/';
}

// Decodes images and parses templates only to see whether they are valid; the results are thrown
// away and the original bytes are what gets written.
void CheckAsset(const AssetSource& a) {
    if (a.path.rfind("Assets/", 0) != 0) throw ToolError("Asset path must begin with \"Assets/\": " + a.path);
    try {
        if (a.type == "image") {
            Platform::ImageAsset::DecodePng(a.data.data(), a.data.size());
        } else if (a.type == "template") {
            Platform::SceneTemplate::Parse({reinterpret_cast<const char*>(a.data.data()), a.data.size()}, "x");
        } else if (a.type != "data") {
            throw ToolError("Asset " + a.path + " has the unknown type '" + a.type + "'");
        }
    } catch (const Platform::Exception& e) {
        throw ToolError("Asset " + a.path + ": " + e.Message());
    }
}

}  // namespace

// Works in two passes: the first collects every bundle name, the second checks the needs against
// them. A bundle may therefore need one that is described after it.
void CheckDescription(const BuildDescription& d) {
    std::map<std::string, std::size_t> index;
    std::set<std::string> assets;
    for (std::size_t i = 0; i < d.bundles.size(); ++i) {
        const auto& b = d.bundles[i];
        if (!IsContainedName(b.name)) throw ToolError("Bundle name must be a plain relative name: '" + b.name + "'");
        if (!index.emplace(b.name, i).second) throw ToolError("Bundle " + b.name + " is described twice");
        for (auto& a : b.assets) {
            // The set spans all bundles, so a path repeated within one bundle is refused as well.
            if (!assets.insert(a.path).second) throw ToolError("Asset " + a.path + " is in more than one bundle");
            CheckAsset(a);
        }
    }
    for (auto& b : d.bundles) {
        if (b.needs.size() > 0xFFFF) throw ToolError("Bundle " + b.name + " needs more than 65535 bundles");
        for (auto& n : b.needs)
            if (!index.count(n)) throw ToolError("Bundle " + b.name + " needs " + n + ", which is not described");
    }
    // The manifest's indexes pass through signed 32-bit integers, whose largest value is
    // 0x7FFFFFFF.
    if (assets.size() > 0x7FFFFFFF || d.bundles.size() > 0x7FFFFFFF) throw ToolError("Too many assets or bundles");
}

namespace {

Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw ToolError("Cannot read " + p.string());
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& p, const Bytes& b) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    if (!f) throw ToolError("Cannot write " + p.string());
}

}  // namespace

// Lays out a header, a table with one entry per asset, and then the data of all assets back to
// back. Offsets count from the start of the container, not from the start of the file that wraps
// it.
Bytes WriteContainer(const std::vector<AssetSource>& assets) {
    Bytes b = {0x43, 0x56, 0x42, 0x44};
    Put(b, 1, 2);
    Put(b, 0, 2);
    Put(b, assets.size(), 4);
    // The header takes 4 + 2 + 2 + 4 = 12 bytes. The first loop adds the size of the whole table,
    // because the first entry already needs to know where the data begins.
    std::uint64_t offset = 12;
    for (auto& a : assets) {
        if (a.path.empty() || a.path.size() > 0xFFFF) throw ToolError("Asset path length is out of range: " + a.path);
        if (a.type.size() > 0xFF) throw ToolError("Asset type name is too long: " + a.type);
        // An entry is a two-byte path length, the path, a one-byte type length, the type, and two
        // eight-byte numbers. A single asset "Assets/a.txt" of type "data" takes 2 + 12 + 1 + 4 +
        // 16 = 35 bytes, so its data starts at 47.
        offset += 2 + a.path.size() + 1 + a.type.size() + 16;
    }
    for (auto& a : assets) {
        PutText16(b, a.path, "Asset path");
        Put(b, a.type.size(), 1);
        b.insert(b.end(), a.type.begin(), a.type.end());
        Put(b, offset, 8);
        Put(b, a.data.size(), 8);
        offset += a.data.size();
    }
    // The data must follow in the same order as the entries, since their offsets were summed in
    // that order.
    for (auto& a : assets) b.insert(b.end(), a.data.begin(), a.data.end());
    return b;
}

Bytes WriteBundleFile(const std::vector<AssetSource>& assets) {
    Bytes container = WriteContainer(assets);
    // The prefix: "CVBF", a format byte, the container length, then zeros.
    Bytes file = {0x43, 0x56, 0x42, 0x46, 0x01};
    // This length leaves out the prefix itself.
    Put(file, container.size(), 8);
    // 13 bytes are filled so far; kPrefixSize must be at least that, or resize would cut the
    // length off.
    file.resize(kPrefixSize, 0);
    file.insert(file.end(), container.begin(), container.end());
    return file;
}

// Writes the version, then the assets with the index of their bundle, then the bundles with their
// file sizes, and last the needs of each bundle. Expects a description that CheckDescription has
// accepted.
Bytes WriteManifest(const BuildDescription& d, const std::vector<std::uint64_t>& bundleFileSizes) {
    std::map<std::string, std::int32_t> index;
    for (std::size_t i = 0; i < d.bundles.size(); ++i) index[d.bundles[i].name] = static_cast<std::int32_t>(i);
    Bytes b;
    Put(b, Runtime::Manifest::kMagic, 4);
    PutText16(b, d.version, "Version");
    std::size_t assetCount = 0;
    for (auto& bs : d.bundles) assetCount += bs.assets.size();
    Put(b, assetCount, 4);
    for (std::size_t i = 0; i < d.bundles.size(); ++i)
        for (auto& a : d.bundles[i].assets) {
            PutText16(b, a.path, "Asset path");
            Put(b, i, 4);
        }
    Put(b, d.bundles.size(), 4);
    for (std::size_t i = 0; i < d.bundles.size(); ++i) {
        PutText16(b, d.bundles[i].name, "Bundle name");
        // A bundle without a given size gets 0, so a manifest can be written before the files
        // exist.
        Put(b, i < bundleFileSizes.size() ? bundleFileSizes[i] : 0, 8);
    }
    for (auto& bs : d.bundles) {
        Put(b, bs.needs.size(), 2);
        // at() throws std::out_of_range for a name that is not described, which CheckDescription
        // rules out beforehand.
        for (auto& n : bs.needs) Put(b, static_cast<std::uint32_t>(index.at(n)), 4);
    }
    return b;
}

BuildDescription ReadDescription(const std::string& text, const std::filesystem::path& sourceDir) {
    using nlohmann::json;
    // With exceptions turned off, a syntax error gives a discarded value, which the next line
    // tests.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw ToolError("The description is not a JSON object");
    BuildDescription d;
    try {
        d.version = j.value("version", "");
        for (auto& jb : j.at("bundles")) {
            BundleSource b;
            b.name = jb.at("name").get<std::string>();
            // "needs" and "assets" may be left out and count as empty, while a missing "name",
            // "path" or "file" makes at() throw and ends up as the malformed error below.
            for (auto& n : jb.value("needs", json::array())) b.needs.push_back(n.get<std::string>());
            for (auto& ja : jb.value("assets", json::array())) {
                AssetSource a;
                a.path = ja.at("path").get<std::string>();
                a.type = ja.value("type", "data");
                const std::string file = ja.at("file").get<std::string>();
                // Checked before the file is opened, so a name such as "../x" is refused without
                // being read.
                if (!IsContainedName(file))
                    throw ToolError("Asset file must be a plain relative name: '" + file + "'");
                a.data = ReadFile(sourceDir / file);
                b.assets.push_back(std::move(a));
            }
            d.bundles.push_back(std::move(b));
        }
    } catch (const json::exception& e) {
        throw ToolError(std::string("The description is malformed: ") + e.what());
    }
    return d;
}

// Everything is checked and encoded in memory before the first write, so a bad description leaves
// outDir untouched. The manifest is written last, after all the bundles it lists.
void WriteBuild(const BuildDescription& d, const std::filesystem::path& outDir) {
    CheckDescription(d);
    std::vector<Bytes> files;
    std::vector<std::uint64_t> sizes;
    for (auto& b : d.bundles) {
        files.push_back(WriteBundleFile(b.assets));
        sizes.push_back(files.back().size());
    }
    Bytes manifest = WriteManifest(d, sizes);
    for (std::size_t i = 0; i < d.bundles.size(); ++i) WriteFile(outDir / d.bundles[i].name, files[i]);
    WriteFile(outDir / "manifest.bytes", manifest);
}

std::string ListManifest(const Bytes& manifest) {
    Runtime::Manifest m;
    try {
        m.LoadFromBinary(manifest);
    } catch (const Platform::Exception& e) {
        throw ToolError(std::string("The manifest does not read: ") + e.Message());
    }
    std::ostringstream out;
    out << "version " << m.version << "\n";
    out << "bundles " << m.bundleList.size() << "\n";
    for (auto& b : m.bundleList) {
        out << "  " << b.name << " size " << b.size << " needs";
        // Starts at 1, so the first element is not printed and a list of one shows nothing after
        // "needs".
        for (std::size_t i = 1; i < b.dependencies.size(); ++i) out << " " << b.dependencies[i];
        out << "\n";
    }
    // Sorting by path keeps the listing independent of the order in which assetDict is walked.
    std::map<std::string, std::int32_t> sorted;
    for (auto [path, index] : m.assetDict) sorted.emplace(path, index);
    out << "assets " << sorted.size() << "\n";
    for (auto& [path, i] : sorted) out << "  " << path << " in " << m.bundleList[static_cast<std::size_t>(i)].name << "\n";
    return out.str();
}

// offset is the number of bytes before the container: kPrefixSize for a file from WriteBundleFile,
// 0 for the bare output of WriteContainer.
std::string ListBundleFile(const Bytes& file, std::size_t offset) {
    // Without this check the subtraction below would wrap around to a huge length.
    if (file.size() < offset)
        throw ToolError("The file holds " + std::to_string(file.size()) + " bytes, fewer than its prefix of " +
                        std::to_string(offset));
    Platform::BundleIndex index;
    try {
        index = Platform::BundleIndex::Parse({file.data() + offset, file.size() - offset});
    } catch (const Platform::Exception& e) {
        throw ToolError(std::string("The bundle does not read: ") + e.Message());
    }
    std::ostringstream out;
    out << "assets " << index.entries.size() << "\n";
    for (auto& e : index.entries)
        out << "  " << e.path << " " << Platform::BundleIndex::KindName(e.kind) << " offset " << e.offset
            << " length " << e.length << "\n";
    return out.str();
}

}  // namespace Corvane::Tools
