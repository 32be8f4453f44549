// Writes the files of the bundle layer: bundle files (the 89-byte prefix and
// the container of platform/bundle/FORMAT.md) and the binary manifest, from a
// description of bundles, their assets and the bundles each one needs.
//
//   BuildDescription d = ReadDescription(json);         // throws ToolError
//   WriteBuild(d, "samples/bundles", "out/Res/Unsupported");
//
// Names and source files are checked: a bundle name or asset file that would
// leave its folder, a repeated asset or bundle, an unknown type or a needed
// bundle that is not described all fail with ToolError before anything is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace Corvane::Tools {

using Bytes = std::vector<std::uint8_t>;

struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct AssetSource {
    std::string path;  // as the game asks for it, "Assets/..."
    std::string type;  // "data", "image", "template"
    Bytes data;
};

struct BundleSource {
    std::string name;
    std::vector<std::string> needs;
    std::vector<AssetSource> assets;
};

struct BuildDescription {
    std::string version;
    std::vector<BundleSource> bundles;
};

constexpr std::size_t kPrefixSize = 89;

// The container alone (no prefix).
Bytes WriteContainer(const std::vector<AssetSource>& assets);
// A whole bundle file: prefix, then container.
Bytes WriteBundleFile(const std::vector<AssetSource>& assets);
// The manifest; sizes are the sizes of the bundle files given, in bundle order.
Bytes WriteManifest(const BuildDescription& d, const std::vector<std::uint64_t>& bundleFileSizes);

// Parses the JSON description; asset "file" entries are read below sourceDir.
BuildDescription ReadDescription(const std::string& json, const std::filesystem::path& sourceDir);
// Throws ToolError for the first fault of the description.
void CheckDescription(const BuildDescription& d);
// Checks the description and writes every bundle file and "manifest.bytes" into outDir.
void WriteBuild(const BuildDescription& d, const std::filesystem::path& outDir);

// Human-readable listings, one item per line.
std::string ListManifest(const Bytes& manifest);
std::string ListBundleFile(const Bytes& file, std::size_t offset = kPrefixSize);

}  // namespace Corvane::Tools
