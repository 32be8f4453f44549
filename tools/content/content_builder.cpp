/*
 * Builds a content folder from a plan, and reads such a folder back to list and check it.
 * BuildContent validates each input before writing that input's file, and throws at the first
 * failure, leaving files already written in place. InspectContent walks the same layout and counts
 * the problems it finds instead of stopping at the first. The two share path prefixes and file
 * names but no layout table, so a path changed in one must be changed in the other. Signatures
 * cover the bytes as stored on disk, which for metadata images means the encrypted form.
 */
#include "tools/content/content_builder.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "loading/content_statement.h"
#include "loading/hot_update_loader.h"
#include "loading/lua_cache.h"
#include "loading/module_loader.h"
#include "loading/xxtea.h"
#include "platform/base/errors.h"
#include "platform/package/path_guard.h"

namespace Corvane::Content {
namespace fs = std::filesystem;
using namespace Corvane::Runtime;

Bytes ReadAll(const fs::path& p) {
    // Opening at the end makes tellg return the file size, so the buffer is allocated once, and
    // seekg must go back to the start before the read. An empty file gives an empty buffer.
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) throw ContentError("cannot read " + p.string());
    const std::streamoff size = in.tellg();
    if (size < 0) throw ContentError("cannot read " + p.string());
    Bytes out(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) throw ContentError("cannot read " + p.string());
    return out;
}

void WriteAll(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // A failed open leaves the stream in an error state that the write does not clear, so this one
    // check covers both steps.
    if (!out) throw ContentError("cannot write " + p.string());
}

namespace {

// Appends the value low byte first, whatever the byte order of the host: 300 becomes 2C 01 00 00.
void PutInt32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string KindName(ModuleKind k) { return k == ModuleKind::Code ? "code" : "metadata"; }

std::string CodeDir(const std::string& platform) { return "Dll/" + platform + "/"; }

}  // namespace

// Serializes the entries in the order given, without sorting them or looking for duplicate names.
Bytes WriteScriptPack(const std::vector<ScriptEntry>& scripts) {
    Bytes out;
    PutInt32(out, static_cast<std::uint32_t>(scripts.size()));
    for (const ScriptEntry& s : scripts) {
        // The length field is an int32, so a larger size would read back as negative.
        if (s.content.size() > 0x7FFFFFFFu) throw ContentError("script too large: " + s.name);
        std::uint64_t n = s.name.size();
        // Seven bits go out per byte, lowest first, with the high bit set while more follow: 130
        // becomes 82 01. Testing at the end of the loop makes an empty name still write its single
        // zero byte.
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            out.push_back(static_cast<std::uint8_t>(b | (n ? 0x80 : 0)));
        } while (n);
        out.insert(out.end(), s.name.begin(), s.name.end());
        PutInt32(out, static_cast<std::uint32_t>(s.content.size()));
        out.insert(out.end(), s.content.begin(), s.content.end());
    }
    return out;
}

std::vector<ScriptEntry> CollectScripts(const fs::path& folder) {
    if (!fs::is_directory(folder)) throw ContentError("not a folder: " + folder.string());
    std::vector<ScriptEntry> out;
    for (auto& e : fs::recursive_directory_iterator(folder)) {
        // This test follows links, so a linked file is collected with its target's content. The
        // iterator does not descend into linked folders by default.
        if (!e.is_regular_file()) continue;
        // The entry's own path: fs::relative would resolve a link to its target's name.
        out.push_back({e.path().lexically_relative(folder).generic_string(), ReadAll(e.path())});
    }
    // Directory iteration order is unspecified. Sorting gives the same pack bytes, and so the same
    // digest, for the same set of files.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

std::vector<std::string> BuildContent(const ContentPlan& plan) {
    // The platform becomes exactly one folder below "Dll/", so a name with a separator is refused
    // as well as one that leaves the folder.
    if (plan.platform.empty() || !Platform::PathGuard::IsContained(plan.platform) ||
        plan.platform.find('/') != std::string::npos)
        throw ContentError("invalid platform name: " + plan.platform);
    // The seed and key are checked before the first write, so a plan that fails here leaves the
    // output folder untouched.
    if (plan.signingSeed && plan.signingSeed->size() != 32) throw ContentError("signing seed must be 32 bytes");
    if (!plan.metadata.empty() && plan.codeKey.empty()) throw ContentError("metadata images need a code-file key");
    std::vector<std::string> written;
    // The relative path serves three purposes: where the file goes, what the caller gets back, and
    // what the statement is signed for. InspectContent compares the signed path with its own
    // spelling, so both must build it the same way.
    auto emit = [&](const std::string& rel, const Bytes& bytes, bool sign) {
        WriteAll(plan.outDir / rel, bytes);
        written.push_back(rel);
        if (sign && plan.signingSeed) {
            WriteAll(plan.outDir / (rel + ".sig"),
                     ContentStatement::Of(rel, plan.contentVersion, bytes).Sign(*plan.signingSeed));
            written.push_back(rel + ".sig");
        }
    };

    Bytes procedure = ReadAll(plan.procedureModule);
    ModuleImageInfo info;
    LoadImageErrorCode rc = ModuleLoader::Inspect(procedure, info);
    if (rc != LoadImageErrorCode::OK) throw ContentError(std::string("procedure module: ") + LoadImageErrorCodeName(rc));
    // A valid image is not enough: the file is written under a fixed name, so the module inside
    // must carry that name and be code.
    if (info.Kind != ModuleKind::Code || info.Name != "Corvane.Procedure")
        throw ContentError("procedure module must be the code module Corvane.Procedure, not " + info.Name);
    emit(CodeDir(plan.platform) + "Corvane.Procedure.bytes", procedure, true);

    nlohmann::json list = nlohmann::json::array();
    for (auto& [name, file] : plan.metadata) {
        if (name.empty() || !Platform::PathGuard::IsContained(name)) throw ContentError("invalid image name: " + name);
        Bytes image = ReadAll(file);
        // The image is inspected in plain form, before encryption, because its kind could not be
        // read from the encrypted bytes.
        rc = ModuleLoader::Inspect(image, info);
        if (rc != LoadImageErrorCode::OK) throw ContentError(name + ": " + LoadImageErrorCodeName(rc));
        if (info.Kind != ModuleKind::Metadata) throw ContentError(name + ": not a metadata image");
        // The statement is made over the encrypted bytes, so a signature can be checked without
        // the code-file key.
        emit(CodeDir(plan.platform) + name + ".bytes", XXTEA::Encrypt(image, std::string_view(plan.codeKey)), true);
        list.push_back(name);
    }
    std::string json = list.dump();
    // The list keeps the plan's order and is written even when there are no images, as "[]". It is
    // passed with signing off, so it has no ".sig" file even when a seed is given.
    emit(CodeDir(plan.platform) + HotUpdateLoader::kManifestFileName, Bytes(json.begin(), json.end()), false);

    for (auto& [index, folder] : plan.packs) {
        if (index < 0 || index >= LuaCache::kPackCount) throw ContentError("pack index out of range");
        emit("Src/data_" + std::to_string(index) + ".bytes", WriteScriptPack(CollectScripts(folder)), true);
    }
    return written;
}

InspectReport InspectContent(const InspectOptions& o) {
    InspectReport r;
    // The lambda selects the streaming overload, which leaves its own report's lines empty. Only
    // the problem count has to be copied over.
    InspectReport counted = InspectContent(o, [&](const std::string& l) { r.lines.push_back(l); });
    r.problems = counted.problems;
    return r;
}

InspectReport InspectContent(const InspectOptions& o, const LineSink& out) {
    InspectReport r;
    auto line = [&](const std::string& s) { out(s); };
    // A problem is an ordinary line that also raises the count, so both kinds reach the sink in
    // the order they are found.
    auto problem = [&](const std::string& s) {
        out(s);
        ++r.problems;
    };
    // Does nothing without a public key. Otherwise it verifies the statement first, then its path,
    // then size and digest, and reports only the first mismatch. The path comparison catches a
    // correctly signed file that was stored under another name.
    auto checkSignature = [&](const std::string& rel, const Bytes& bytes) {
        if (!o.publicKey) return;
        fs::path sig = o.dir / (rel + ".sig");
        if (!fs::is_regular_file(sig)) return problem("  signature: missing");
        try {
            ContentStatement st = ContentStatement::Verify(ReadAll(sig), *o.publicKey);
            if (st.path != rel) return problem("  signature: signed for " + Platform::PathGuard::Escaped(st.path));
            if (st.size != bytes.size() || st.sha256 != Crypto::Sha256Digest(bytes))
                return problem("  signature: content differs");
            line("  signature: ok (content version " + std::to_string(st.version) + ")");
        } catch (const Platform::FormatException& e) {
            problem(std::string("  signature: INVALID (") + e.what() + ")");
        }
    };

    for (int i = 0; i < LuaCache::kPackCount; ++i) {
        std::string rel = "Src/data_" + std::to_string(i) + ".bytes";
        // An absent pack is skipped without a problem, since a plan may fill only some of the
        // indexes.
        if (!fs::is_regular_file(o.dir / rel)) continue;
        auto pack = std::make_shared<const Bytes>(ReadAll(o.dir / rel));
        // Two walks over the pack (count, then list) instead of a copy of every name.
        std::size_t count = 0;
        std::string error;
        // Runs one pass over the pack and turns an exception from the indexer into an error text,
        // so a damaged pack does not end the whole inspection.
        auto walk = [&](const std::function<void(std::string_view, const LuaCache::LuaFileInfo&)>& visit) {
            try {
                LuaCache::IndexPack(pack, [&](std::string_view name, const LuaCache::LuaFileInfo& info) {
                    visit(name, info);
                    // Only the first entry that overruns is recorded, and the entry is still
                    // visited. Adding in 64 bits keeps the sum from overflowing a narrower type.
                    if (error.empty() &&
                        static_cast<std::uint64_t>(info.start) + static_cast<std::uint64_t>(info.length) > pack->size())
                        error = "content of " + Platform::PathGuard::Escaped(name) + " runs past the end";
                });
            } catch (const std::exception& e) {
                error = e.what();
            }
        };
        walk([&](std::string_view, const LuaCache::LuaFileInfo&) { ++count; });
        line("pack " + rel + ": " + std::to_string(count) + " scripts");
        // The second walk meets the same damage again, so the error is reset here and reported
        // once, after the listing.
        error.clear();
        walk([&](std::string_view name, const LuaCache::LuaFileInfo& info) {
            line("  " + Platform::PathGuard::Escaped(name) + " " + std::to_string(info.length));
        });
        if (!error.empty()) problem("  malformed: " + error);
        checkSignature(rel, *pack);
    }

    const std::string dir = CodeDir(o.platform);
    std::string procRel = dir + "Corvane.Procedure.bytes";
    if (!fs::is_regular_file(o.dir / procRel)) {
        problem("code " + procRel + ": missing");
    } else {
        Bytes proc = ReadAll(o.dir / procRel);
        ModuleImageInfo info;
        LoadImageErrorCode rc = ModuleLoader::Inspect(proc, info);
        if (rc == LoadImageErrorCode::OK)
            line("code " + procRel + ": module " + info.Name + " " + info.Version + " (" + KindName(info.Kind) + ")");
        else
            problem("code " + procRel + ": " + LoadImageErrorCodeName(rc));
        checkSignature(procRel, proc);
    }

    std::string listRel = dir + HotUpdateLoader::kManifestFileName;
    // If the list cannot be read or parsed, this stays empty and the image loop below is skipped,
    // leaving one problem for the list itself.
    std::vector<std::string> names;
    try {
        // An absent file is passed on as an empty optional, distinct from a file with no text, and
        // ParseCodeList decides what each means.
        std::optional<std::string> text;
        if (fs::is_regular_file(o.dir / listRel)) {
            Bytes b = ReadAll(o.dir / listRel);
            text = std::string(b.begin(), b.end());
        }
        names = HotUpdateLoader::ParseCodeList(text);
        line("list " + listRel + ": " + std::to_string(names.size()) + " images");
    } catch (const std::exception& e) {
        problem("list " + listRel + ": " + e.what());
    }
    for (const std::string& name : names) {
        // The names come from the folder being inspected, so each is checked before it becomes
        // part of a path.
        if (!Platform::PathGuard::IsContained(name)) {
            problem("code " + Platform::PathGuard::Escaped(name) + ": name leaves the code folder");
            continue;
        }
        std::string rel = dir + name + ".bytes";
        if (!fs::is_regular_file(o.dir / rel)) {
            problem("code " + Platform::PathGuard::Escaped(rel) + ": missing");
            continue;
        }
        Bytes enc = ReadAll(o.dir / rel);
        // Without a key only the stored size can be shown, which does not count as a problem.
        if (!o.codeKey) {
            line("code " + Platform::PathGuard::Escaped(rel) + ": " + std::to_string(enc.size()) + " bytes (no key given)");
        } else if (auto plain = XXTEA::Decrypt(enc, std::string_view(*o.codeKey))) {
            ModuleImageInfo info;
            LoadImageErrorCode rc = ModuleLoader::Inspect(*plain, info);
            if (rc == LoadImageErrorCode::OK)
                line("code " + Platform::PathGuard::Escaped(rel) + ": decrypts, module " + info.Name + " " + info.Version + " (" +
                     KindName(info.Kind) + ")");
            else
                problem("code " + Platform::PathGuard::Escaped(rel) + ": decrypts, but " + LoadImageErrorCodeName(rc));
        } else {
            problem("code " + Platform::PathGuard::Escaped(rel) + ": does not decrypt with the given key");
        }
        checkSignature(rel, enc);
    }
    return r;
}

}  // namespace Corvane::Content
