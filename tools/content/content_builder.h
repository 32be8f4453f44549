// Writes and inspects the content folder layout the loaders read:
//   Dll/<platform>/HotUpdateAssemblyManifest.json   names of the metadata images
//   Dll/<platform>/<name>.bytes                       metadata images, encrypted
//   Dll/<platform>/Corvane.Procedure.bytes            the procedure module, plain
//   Src/data_<n>.bytes                                script packs
// Every written code file and pack gets a signed statement "<file>.sig" (its
// relative path, the content version, its size and SHA-256 digest; layout in
// platform/bundle/STATEMENT.md) when a signing seed is given.
//
//   ContentPlan plan; plan.outDir = "out"; plan.platform = "Android"; ...
//   BuildContent(plan);                       // throws ContentError
//   InspectReport r = InspectContent(options);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "loading/crypto.h"

namespace Corvane::Content {

using Corvane::Runtime::Bytes;

struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScriptEntry {
    std::string name;
    Bytes content;
};

// One pack: a 4-byte header (the entry count), then per script the name
// length as a 7-bit varint, the name, the int32 length and the content.
Bytes WriteScriptPack(const std::vector<ScriptEntry>& scripts);
// Every regular file below a folder (also one reached through a link), named
// by its own path relative to the folder with "/" separators, in name order.
std::vector<ScriptEntry> CollectScripts(const std::filesystem::path& folder);

struct ContentPlan {
    std::filesystem::path outDir;
    std::string platform;
    std::string codeKey;                        // needed when there are metadata images
    std::optional<Bytes> signingSeed;           // 32 bytes
    std::uint64_t contentVersion = 1;           // written into every signed statement
    std::filesystem::path procedureModule;      // required
    std::vector<std::pair<std::string, std::filesystem::path>> metadata;  // name, image file, list order
    std::vector<std::pair<int, std::filesystem::path>> packs;            // pack index 0..4, script folder
};

// Writes the folder; returns the relative paths written.
std::vector<std::string> BuildContent(const ContentPlan& plan);

struct InspectOptions {
    std::filesystem::path dir;
    std::string platform;
    std::optional<std::string> codeKey;
    std::optional<Bytes> publicKey;
};

struct InspectReport {
    std::vector<std::string> lines;  // only filled by the collecting form
    int problems = 0;
};

// Hands each listing line to `out` as it is made (names printed escaped),
// so the listing of a large pack is never held in memory.
using LineSink = std::function<void(const std::string&)>;
InspectReport InspectContent(const InspectOptions& options, const LineSink& out);
// The same, collecting the lines in the report.
InspectReport InspectContent(const InspectOptions& options);

Bytes ReadAll(const std::filesystem::path& p);
void WriteAll(const std::filesystem::path& p, const Bytes& b);

}  // namespace Corvane::Content
