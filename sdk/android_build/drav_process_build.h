// Build-time post-processing of the exported Android project: copies the SDK's
// configuration files into it and rewrites the launcher module's plugin lines.
//
//   DravProcessBuild::Build("out/android");                  // sources under ./Packages/...
//   DravProcessBuild::Build("out/android", "/src/game");     // sources under /src/game/Packages/...
//
// Not for the running game; single-threaded. File-system failures throw
// Corvane::Platform::IOException; steps already done stay done. Every file is
// written to a temporary file beside its destination and renamed over it, so
// a failed step never leaves a half-written or lost file.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace Drav::DravSDK {

class DravProcessBuild {
public:
    // The SDK package's folder under "Packages".
    static constexpr std::string_view package = "com.zelvogames.sdk";
    static constexpr std::string_view apply_plugin =
        "apply plugin: 'com.android.application'\n"
        "apply plugin: 'com.google.gms.google-services'\n"
        "apply plugin: 'zelvogames.zlsdk-service'";

    // CopyResources, then SetupLauncherGradle. Sources are read relative to
    // `sourceRoot` (empty: the working folder).
    static void Build(const std::filesystem::path& path, const std::filesystem::path& sourceRoot = {});
    static void CopyResources(const std::filesystem::path& path, const std::filesystem::path& sourceRoot = {});
    // Replaces <path>/launcher/<fileName> by <srcPath>/<fileName>; a missing
    // source removes the destination. Folders are not created.
    static void CopyToApp(std::string_view fileName, const std::filesystem::path& srcPath,
                          const std::filesystem::path& path);
    // The same for <path>/kilnLibrary/src/main/assets/<fileName>.
    static void CopyToAssets(std::string_view fileName, const std::filesystem::path& srcPath,
                             const std::filesystem::path& path);
    // Rewrites <path>/launcher/build.gradle so the application, services and
    // SDK plugins are applied once each, where the application plugin was.
    // Lines may end in CRLF, LF or CR; they are written with LF, bytes and a
    // leading byte-order mark unchanged.
    static void SetupLauncherGradle(const std::filesystem::path& path);
    // True when every entry matches `line`: "regex:<pattern>" searches the
    // pattern, any other entry is a case-sensitive substring. Throws
    // ArgumentException for a bad pattern.
    static bool HasText(std::string_view line, std::span<const std::string_view> texts);

    // The source folder below `sourceRoot`.
    static std::filesystem::path SourceFolder(const std::filesystem::path& sourceRoot = {});
};

}  // namespace Drav::DravSDK
