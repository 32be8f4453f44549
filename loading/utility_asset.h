// Resource files by relative path through the directory search (download
// directory, asset packs, built-in directory), and composite formatting.
//
//   std::optional<Bytes> b = Utility::Asset::LoadByteFile("Src/data_0.bytes");
//   std::string s = Utility::Text::Format("load {0} ret:{1}", {"a", "OK"});
//
// Safe from any thread: one lock serialises every resolve-and-read. Read
// errors (IOException) reach the caller after the lock is released.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loading/crypto.h"
#include "resources/resource_limits.h"
#include "platform/base/type_registry.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Runtime::Utility {

class Asset {
public:
    // The file's bytes, or nullopt when it exists nowhere. A copy outside the
    // application package is opened without leaving its folder and refused
    // (IOException) when larger than the limit of its kind.
    static std::optional<Bytes> LoadByteFile(const std::string& filePath, FileKind kind = FileKind::Other);
    // LoadByteFile decoded as UTF-8; nullopt when missing.
    static std::optional<std::string> LoadStringFile(const std::string& filePath, FileKind kind = FileKind::Other);
    // As LoadByteFile, but a copy outside the application package (download
    // directory or asset pack) is used only when its signature statement
    // (filePath + ".sig") holds for its path, bytes and a recent enough
    // content version. A refused copy (also one that escapes its folder or
    // is too large) counts as missing and is logged once, by path only.
    static std::optional<Bytes> LoadVerifiedByteFile(const std::string& filePath, FileKind kind);
    // Logs "Ignored file '<path>': <reason>" the first time a path is refused.
    static void ReportIgnored(const std::string& path, const std::string& reason);
    // Makes the bundle layer's resource reads go through LoadByteFile (done
    // at load; call again after the reader was replaced or reset).
    static void InstallAsResourceReader();
    // "Assets/" + path unless it already starts with "Assets/" (case-sensitive).
    static std::string NormalizeAssetPath(const std::string& assetUrl);

    // Loads an asset through the bundle layer; the cache record keeps the
    // reference it took until UnLoad. Null when it could not be loaded.
    static Platform::Ref<Platform::EngineObject> Load(const std::string& assetUrl, const Platform::TypeInfo* type);
    static Platform::Ref<Platform::EngineObject> Load(const std::string& assetUrl);
    // Gives back one reference of the asset cached under the path.
    static void UnLoad(const std::string& assetUrl);
};

class Text {
public:
    // Composite formatting: {0}, {1}, ... ; "{{" and "}}" are literal braces.
    // Throws FormatException for a malformed format or a missing argument.
    static std::string Format(std::string_view format, const std::vector<std::string>& args);
};

}  // namespace Corvane::Runtime::Utility
