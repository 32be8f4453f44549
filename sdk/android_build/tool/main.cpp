// corvane_android_build: post-processes an exported Android project and reads
// or writes property lists.
//
//   corvane_android_build build <exported-root> [--source-root DIR]
//   corvane_android_build plist-read <file.plist>              (JSON on standard output)
//   corvane_android_build plist-write <values.json> <file.plist>
//
// Exit codes: 0 done, 1 failed (the reason on standard error), 2 bad usage.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "sdk/android_build/drav_process_build.h"
#include "sdk/android_build/file_replace.h"
#include "sdk/android_build/plist_parser.h"

namespace fs = std::filesystem;
using Corvane::Platform::Value;
using Drav::DravSDK::DravProcessBuild;
using Drav::DravSDK::PlistDict;
using Drav::DravSDK::PlistList;
using Drav::DravSDK::PlistParser;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kName = "corvane_android_build";

// Returns the exit code for bad usage, so a command can end with "return Usage()".
int Usage() {
    std::cerr << "usage: " << kName << " build <exported-root> [--source-root DIR]\n"
              << "       " << kName << " plist-read <file.plist>\n"
              << "       " << kName << " plist-write <values.json> <file.plist>\n";
    return 2;
}

// The counterpart for a command that was understood but failed: it prints the reason and hands
// back exit code 1.
int Fail(const std::string& message) {
    std::cerr << kName << ": " << message << "\n";
    return 1;
}

// Tries text, bool and list in turn and takes what is left as a dictionary, which covers the kinds
// Read produces. Numbers were read as text, so an integer 42 appears in the JSON as the string
// "42". The ordered JSON type keeps the keys in document order.
Json ToJson(const Value& v) {
    if (const auto* s = v.As<std::string>()) return *s;
    if (const auto* b = v.As<bool>()) return *b;
    if (const auto* list = v.As<PlistList>()) {
        Json a = Json::array();
        for (const Value& item : *list) a.push_back(ToJson(item));
        return a;
    }
    Json o = Json::object();
    for (const auto& [key, value] : v.Get<PlistDict>()) o[key] = ToJson(value);
    return o;
}

// Picks the C++ type the writer will see. JSON null, and other kinds without a case, become an
// empty Value, which the writer refuses.
Value FromJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::string: return j.get<std::string>();
        case Json::value_t::boolean: return j.get<bool>();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: {
            // Only 32-bit integers have a property-list form here; wider ones
            // reach the writer as what they are and are refused there.
            if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
                return j.get<std::uint64_t>();
            // The test above has to come first: 18446744073709551615 read as a signed number would
            // be -1 and pass for a 32-bit integer. Here 2147483647 still becomes int32_t, while
            // 2147483648 stays 64 bits wide.
            auto i = j.get<std::int64_t>();
            if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
                return static_cast<std::int32_t>(i);
            return i;
        }
        // The writer takes float and not double, so the number is narrowed here and digits beyond
        // float precision are lost.
        case Json::value_t::number_float: return static_cast<float>(j.get<double>());
        case Json::value_t::array: {
            PlistList list;
            for (const Json& item : j) list.push_back(FromJson(item));
            return list;
        }
        case Json::value_t::object: {
            PlistDict dict;
            for (const auto& [key, item] : j.items()) dict.Set(key, FromJson(item));
            return dict;
        }
        default: return Value();
    }
}

int Build(const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    fs::path root = args[0];
    fs::path sourceRoot;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The option needs a value after it, so "--source-root" as the last argument ends in the
        // usage text. If it is given twice, the later folder counts.
        if (args[i] == "--source-root" && i + 1 < args.size()) sourceRoot = args[++i];
        else return Usage();
    }
    // The error_code overloads return false for a path that cannot be examined, so the user gets
    // the messages below instead of a filesystem exception.
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return Fail("exported project not found: " + root.string());
    if (!sourceRoot.empty() && !fs::is_directory(sourceRoot, ec))
        return Fail("source root not found: " + sourceRoot.string());
    // An empty sourceRoot makes the build look for its sources relative to the working folder.
    DravProcessBuild::Build(root, sourceRoot);
    return 0;
}

int PlistRead(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage();
    // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw
    // and print nothing.
    std::cout << ToJson(PlistParser::Read(args[0])).dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    return 0;
}

int PlistWrite(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage();
    Json j;
    try {
        j = Json::parse(Drav::DravSDK::detail::ReadFileBytes(args[0]));
    } catch (const Json::parse_error&) {
        // The parser's own text quotes the input; say only where it failed.
        return Fail("not a JSON document: " + args[0]);
    }
    // A written property list has a dictionary at its root, so an array or a bare value is turned
    // away before the conversion below asks for a PlistDict.
    if (!j.is_object()) return Fail("the JSON document must be an object: " + args[0]);
    PlistParser::Write(FromJson(j).Get<PlistDict>(), args[1]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    // The check on argc makes argv + 2 valid; with a command alone the range is empty and the
    // command sees no arguments.
    std::vector<std::string> args(argv + 2, argv + argc);
    // Errors thrown by a command end up here and become one line on standard error with exit code
    // 1.
    try {
        if (command == "build") return Build(args);
        if (command == "plist-read") return PlistRead(args);
        if (command == "plist-write") return PlistWrite(args);
        if (command == "--help" || command == "-h") {
            Usage();
            return 0;
        }
        return Usage();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
