// Reads and writes XML property lists as plain values.
//
//   Value v = PlistParser::Read("Info.plist");      // holds a PlistDict or a PlistList
//   PlistDict d; d.Set("name", std::string("game")); PlistParser::Write(d, "out.plist");
//
// Read gives texts for "string", "integer" and "real" (numbers are not
// converted), bools, nested dictionaries (keys in document order) and lists.
// Write takes texts, bools, int32_t, float, PlistList and PlistDict; any other
// value throws "Unexpected type: <name>" before anything is written. No
// document type is processed and no entity is expanded, so nothing outside
// the file is ever read. Stateless; safe from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/ordered_dict.h"
#include "platform/base/value.h"

namespace Drav::DravSDK {

using PlistDict = Corvane::Platform::OrderedDict<std::string, Corvane::Platform::Value>;
using PlistList = std::vector<Corvane::Platform::Value>;

class PlistParser {
public:
    // Throws IOException for an unreadable file, FormatException for a file
    // that is not XML, and Exception("Format unsupported.") or
    // Exception("Format unsupported, Parser update needed") for XML that is
    // not a supported property list.
    static Corvane::Platform::Value Read(const std::filesystem::path& path);
    // Parses a property list held in memory; the same errors as Read.
    static Corvane::Platform::Value Parse(std::string_view document);
    // The document Write saves.
    static std::string ToText(const PlistDict& dict);
    static void Write(const PlistDict& dict, const std::filesystem::path& fileName);
};

}  // namespace Drav::DravSDK
