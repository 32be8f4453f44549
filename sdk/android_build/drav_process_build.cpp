/*
 * Prepares an exported Android project: brings four configuration files into line with the SDK
 * package and rewrites the plugin lines of the launcher's build.gradle. Build does the copying
 * first, so if that throws, the Gradle file is still untouched. CopyToApp and CopyToAssets differ
 * just in the target folder and share CopyReplacing, which also deletes a destination whose source
 * is gone. SetupLauncherGradle splits the text into lines, sorts them with HasText and writes the
 * result back through ReplaceFile.
 */
#include "sdk/android_build/drav_process_build.h"

// Has to stand before the include: it maps the generic pcre2_ names to the 8-bit library, which
// suits the byte strings used here.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <vector>

#include "platform/base/errors.h"
#include "sdk/android_build/file_replace.h"

namespace Drav::DravSDK {

namespace fs = std::filesystem;
using Corvane::Platform::ArgumentException;
using Corvane::Platform::InvalidOperationException;

namespace {

constexpr std::string_view kRegexPrefix = "regex:";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Work limits of one search, so a pathological pattern cannot stall a build.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 10'000;

// These deleters free the PCRE2 objects on each way out of RegexFinds, the throwing ones included.
struct CodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* m) const { pcre2_match_context_free(m); }
};

bool RegexFinds(std::string_view pattern, std::string_view line) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Lines are bytes: invalid UTF-8 in them must not fail the search.
    std::unique_ptr<pcre2_code, CodeFree> code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                                             pattern.size(), PCRE2_UTF | PCRE2_MATCH_INVALID_UTF,
                                                             &error, &offset, nullptr));
    if (!code) {
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(error, buf, sizeof buf);
        throw ArgumentException("Invalid pattern '" + std::string(pattern) + "' at offset " + std::to_string(offset) +
                                    ": " + reinterpret_cast<const char*>(buf) + ".",
                                "texts");
    }
    std::unique_ptr<pcre2_match_context, MatchContextFree> ctx(pcre2_match_context_create(nullptr));
    pcre2_set_match_limit(ctx.get(), kMatchLimit);
    pcre2_set_depth_limit(ctx.get(), kDepthLimit);
    std::unique_ptr<pcre2_match_data, MatchDataFree> md(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0, 0, md.get(),
                         ctx.get());
    // A match counts wherever in the line it starts. Errors other than no match, such as a reached
    // limit, throw rather than pass for a miss.
    if (rc >= 0) return true;
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    throw InvalidOperationException("The regular expression match exceeded its work limit.");
}

// Lines as a text reader sees them: CRLF, LF and CR end a line; a final
// terminator does not start another line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // The views point into text, which has to outlive them. For "a\r\nb\n" the CR at 1 yields "a"
    // and skips the LF, the LF at 4 yields "b", and start then equals the size 5, so no empty line
    // follows. Empty lines in the middle are kept.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\n' && c != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool HasBoth(std::string_view line, std::string_view a, std::string_view b) {
    const std::string_view texts[] = {a, b};
    return DravProcessBuild::HasText(line, texts);
}

void CopyReplacing(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    if (fs::exists(source, ec)) {
        // The source is read in full before ReplaceFile runs, so a failed read leaves the
        // destination as it was.
        detail::ReplaceFile(destination, detail::ReadFileBytes(source));
        return;
    }
    // No source: the destination goes, so no stale copy is shipped.
    if (fs::is_symlink(destination, ec) || fs::exists(destination, ec)) {
        // exists follows links and reports a dangling one as missing, hence the separate symlink
        // test. remove deletes the link itself, not its target.
        fs::remove(destination, ec);
        if (ec)
            throw Corvane::Platform::IOException("Cannot delete '" + destination.string() + "': " + ec.message());
    }
}

}  // namespace

fs::path DravProcessBuild::SourceFolder(const fs::path& sourceRoot) {
    return sourceRoot / "Packages" / std::string(package) / "Editor" / "ProcessBuild" / "Resources" / "Android";
}

void DravProcessBuild::Build(const fs::path& path, const fs::path& sourceRoot) {
    CopyResources(path, sourceRoot);
    SetupLauncherGradle(path);
}

void DravProcessBuild::CopyResources(const fs::path& path, const fs::path& sourceRoot) {
    fs::path src = SourceFolder(sourceRoot);
    CopyToApp("google-services.json", src, path);
    CopyToApp("drav-services.json", src, path);
    CopyToAssets("RKSDK.json", src, path);
    CopyToAssets("IronSourceConfig.json", src, path);
}

void DravProcessBuild::CopyToApp(std::string_view fileName, const fs::path& srcPath, const fs::path& path) {
    CopyReplacing(srcPath / fileName, path / "launcher" / fileName);
}

void DravProcessBuild::CopyToAssets(std::string_view fileName, const fs::path& srcPath, const fs::path& path) {
    CopyReplacing(srcPath / fileName, path / "kilnLibrary" / "src" / "main" / "assets" / fileName);
}

void DravProcessBuild::SetupLauncherGradle(const fs::path& path) {
    fs::path file = path / "launcher" / "build.gradle";
    std::string text = detail::ReadFileBytes(file);
    std::string_view body = text;
    std::string out;
    out.reserve(text.size() + apply_plugin.size() + 2);
    // The mark is taken off before splitting because the first line may be one that is replaced as
    // a whole, which would lose it.
    if (body.starts_with(kBom)) {
        out += kBom;
        body.remove_prefix(kBom.size());
    }
    for (std::string_view line : SplitLines(body)) {
        // The whole matching line, indentation included, gives way to the three-line block. That
        // block brings the other two plugins, so their own lines are dropped below, and a second
        // run yields the same text.
        if (HasBoth(line, "apply plugin", "com.android.application")) {
            out += apply_plugin;
        } else if (HasBoth(line, "apply plugin", "com.google.gms.google-services") ||
                   HasBoth(line, "apply plugin", "zelvogames.zlsdk-service")) {
            // Skips the newline too, so a dropped line leaves no blank one.
            continue;
        } else {
            out += line;
        }
        out += '\n';
    }
    detail::ReplaceFile(file, out);
}

bool DravProcessBuild::HasText(std::string_view line, std::span<const std::string_view> texts) {
    // Stops at the first entry that fails. An empty list gives true, and an empty plain entry
    // matches any line, as find places it at 0.
    for (std::string_view entry : texts) {
        bool found = entry.starts_with(kRegexPrefix) ? RegexFinds(entry.substr(kRegexPrefix.size()), line)
                                                     : line.find(entry) != std::string_view::npos;
        if (!found) return false;
    }
    return true;
}

}  // namespace Drav::DravSDK
