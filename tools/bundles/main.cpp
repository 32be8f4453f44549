// The bundle tool: builds, writes and lists bundle files and the manifest.
//
//   corvane_bundles build samples/bundles/bundles.json out/Res/Unsupported
//   corvane_bundles list-manifest out/Res/Unsupported/manifest.bytes
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bundles/bundle_writer.h"

using namespace Corvane::Tools;

namespace {

void Usage() {
    std::fputs(
        "usage: corvane_bundles <command> ...\n"
        "  build <description.json> <out-dir>        write every bundle file and manifest.bytes\n"
        "  write-manifest <description.json> <out>   write only the manifest (sizes of built bundles in out's folder)\n"
        "  write-bundle <out> <path>=<type>:<file>...  write one bundle file\n"
        "  list-manifest <manifest.bytes>            list version, bundles and assets\n"
        "  list-bundle <bundle-file> [offset]        list the container behind the prefix (default 89)\n"
        "Asset files of a description are read relative to the description's folder.\n",
        stderr);
}

// A file that cannot be opened becomes a ToolError, which main prints before returning 1. Binary
// mode keeps the bytes exactly as stored.
Bytes Read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw ToolError("Cannot read " + p);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The description's own folder is the base for its asset files. For a bare file name parent_path
// is empty, so they are looked up from the working directory.
BuildDescription Describe(const std::string& jsonPath) {
    Bytes j = Read(jsonPath);
    return ReadDescription(std::string(j.begin(), j.end()), std::filesystem::path(jsonPath).parent_path());
}

// The vector holds the command and its operands without the program name, so build with its two
// operands has size 3. A known command with a wrong operand count matches no branch and ends in
// the usage text and status 2, as an unknown one does.
int Run(const std::vector<std::string>& a) {
    if (a.empty()) {
        Usage();
        return 2;
    }
    const std::string& cmd = a[0];
    if (cmd == "build" && a.size() == 3) {
        WriteBuild(Describe(a[1]), a[2]);
        return 0;
    }
    if (cmd == "write-manifest" && a.size() == 3) {
        BuildDescription d = Describe(a[1]);
        std::vector<std::uint64_t> sizes;
        const auto dir = std::filesystem::path(a[2]).parent_path();
        // One size is pushed per bundle, in description order, because WriteManifest matches sizes
        // to bundles by position. The error_code overload does not throw, so a bundle that is not
        // built yet is entered with size 0.
        for (auto& b : d.bundles) {
            std::error_code ec;
            auto n = std::filesystem::file_size(dir / b.name, ec);
            sizes.push_back(ec ? 0 : n);
        }
        Bytes m = WriteManifest(d, sizes);
        std::ofstream f(a[2], std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(m.data()), static_cast<std::streamsize>(m.size()));
        return f ? 0 : 1;
    }
    if (cmd == "write-bundle" && a.size() >= 2) {
        std::vector<AssetSource> assets;
        for (std::size_t i = 2; i < a.size(); ++i) {
            // The colon is searched from the equals sign on, so a colon inside the asset path does
            // not end the type. In Assets/a=data:x.bin the two signs sit at 8 and 13, which leaves
            // 13 - 8 - 1 = 4 characters of type.
            auto eq = a[i].find('='), colon = a[i].find(':', eq == std::string::npos ? 0 : eq);
            if (eq == std::string::npos || colon == std::string::npos)
                throw ToolError("Expected <path>=<type>:<file>, got " + a[i]);
            assets.push_back({a[i].substr(0, eq), a[i].substr(eq + 1, colon - eq - 1), Read(a[i].substr(colon + 1))});
        }
        // The check takes a whole build, so the assets are wrapped in a single bundle. It runs
        // before the output is opened, so a refused asset leaves an existing file untouched.
        CheckDescription({"", {{"x", {}, assets}}});
        Bytes file = WriteBundleFile(assets);
        std::ofstream f(a[1], std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return f ? 0 : 1;
    }
    if (cmd == "list-manifest" && a.size() == 2) {
        std::fputs(ListManifest(Read(a[1])).c_str(), stdout);
        return 0;
    }
    if (cmd == "list-bundle" && (a.size() == 2 || a.size() == 3)) {
        // stoul throws for text that does not start with a number; main turns that into status 1.
        std::size_t offset = a.size() == 3 ? std::stoul(a[2]) : kPrefixSize;
        std::fputs(ListBundleFile(Read(a[1]), offset).c_str(), stdout);
        return 0;
    }
    Usage();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane_bundles: %s\n", e.what());
        return 1;
    }
}
