/*
 * Converts between Apple XML property lists and trees of Value. Reading loads the text with
 * pugixml, checks for a plist root and descends through ReadDict, ReadArray and ReadValue, which
 * call one another and pass the depth along. Writing builds a document from a dictionary with
 * WriteDict and WriteValue and saves it as tab-indented UTF-8. The two directions are not mirror
 * images: numbers are read as text, while the writer emits number elements for int32 and float
 * values.
 */
#include "sdk/android_build/plist_parser.h"

#include <pugixml.hpp>

#include <cstdint>
#include <sstream>

#include "logging/composite_format.h"
#include "platform/base/errors.h"
#include "platform/base/type_registry.h"
#include "sdk/android_build/file_replace.h"

namespace Drav::DravSDK {

using Corvane::Platform::Exception;
using Corvane::Platform::Value;

namespace {

constexpr const char* kUnsupported = "Format unsupported.";
constexpr const char* kUnsupportedValue = "Format unsupported, Parser update needed";
constexpr const char* kPublicId = "-//Apple//DTD PLIST 1.0//EN";
constexpr const char* kSystemId = "http://www.apple.com/DTDs/PropertyList-1.0.dtd";

// Nesting deeper than this is refused rather than risking the stack.
constexpr int kMaxDepth = 256;

// The root container has depth 1 and each nested element adds 1, so depth 256 still passes and 257
// throws.
void CheckDepth(int depth) {
    if (depth > kMaxDepth) throw Exception(kUnsupported);
}

// Every text and CDATA piece below the element, in document order; comments
// and processing instructions are skipped.
void AppendText(const pugi::xml_node& element, std::string& text, int depth) {
    CheckDepth(depth);
    // Text inside nested elements is joined in: "a", an inner element holding "b", then "c" gives
    // "abc".
    for (pugi::xml_node c : element.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
        else if (c.type() == pugi::node_element) AppendText(c, text, depth + 1);
    }
}

std::string TextContent(const pugi::xml_node& element, int depth) {
    std::string text;
    AppendText(element, text, depth);
    return text;
}

Value ReadValue(const pugi::xml_node& element, int depth);

PlistDict ReadDict(const pugi::xml_node& dict, int depth) {
    CheckDepth(depth);
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node c : dict.children())
        if (c.type() == pugi::node_element) children.push_back(c);
    // Keys and values are paired by their position among the child elements, not by element name.
    // Four children make the pairs 0-1 and 2-3; three throw.
    if (children.size() % 2 != 0) throw Exception("Format unsupported, a dictionary key has no value.");
    PlistDict result;
    // A repeated key keeps its first place and takes the later value.
    for (std::size_t i = 0; i < children.size(); i += 2)
        result.Set(TextContent(children[i], depth + 1), ReadValue(children[i + 1], depth + 1));
    return result;
}

PlistList ReadArray(const pugi::xml_node& array, int depth) {
    CheckDepth(depth);
    PlistList result;
    for (pugi::xml_node c : array.children())
        if (c.type() == pugi::node_element) result.push_back(ReadValue(c, depth + 1));
    return result;
}

Value ReadValue(const pugi::xml_node& element, int depth) {
    std::string_view name = element.name();
    // All three come back as std::string: an integer element holding 5 yields "5", not a number,
    // and WriteValue would write that as a string element.
    if (name == "string" || name == "integer" || name == "real") return TextContent(element, depth);
    if (name == "true") return true;
    if (name == "false") return false;
    if (name == "dict") return ReadDict(element, depth);
    if (name == "array") return ReadArray(element, depth);
    // Other element names, date and data among them, end the whole parse.
    throw Exception(kUnsupportedValue);
}

// Serves the error message in WriteValue. A held double gives System.Double from the table; types
// not listed there go to the registry, and failing that get their demangled C++ name.
std::string TypeNameOf(const Value& v) {
    const std::type_info& t = v.Type();
    struct Known {
        const std::type_info& type;
        const char* name;
    };
    static const Known known[] = {
        {typeid(std::int64_t), "System.Int64"},   {typeid(std::uint64_t), "System.UInt64"},
        {typeid(std::uint32_t), "System.UInt32"}, {typeid(std::int16_t), "System.Int16"},
        {typeid(std::uint16_t), "System.UInt16"}, {typeid(std::int8_t), "System.SByte"},
        {typeid(std::uint8_t), "System.Byte"},    {typeid(double), "System.Double"},
        {typeid(char), "System.Char"},            {typeid(const char*), "System.String"},
    };
    for (const Known& k : known)
        if (k.type == t) return k.name;
    if (const auto* info = Corvane::Platform::FindType(t)) return info->FullName;
    return Corvane::Platform::DemangledTypeName(t);
}

void WriteValue(pugi::xml_node parent, const Value& v);

void WriteDict(pugi::xml_node parent, const PlistDict& dict) {
    pugi::xml_node d = parent.append_child("dict");
    // Each entry becomes a key element followed directly by its value, the pairing that ReadDict
    // relies on. An empty dictionary leaves a childless dict element.
    for (const auto& [key, value] : dict) {
        d.append_child("key").append_child(pugi::node_pcdata).set_value(key.c_str(), key.size());
        WriteValue(d, value);
    }
}

void WriteValue(pugi::xml_node parent, const Value& v) {
    if (!v.HasValue()) throw Exception("Unexpected type: null");
    if (const auto* s = v.As<std::string>()) {
        // Text kept as bytes, whatever they are.
        parent.append_child("string").append_child(pugi::node_pcdata).set_value(s->c_str(), s->size());
    } else if (const auto* b = v.As<bool>()) {
        parent.append_child(*b ? "true" : "false");
    } else if (const auto* i = v.As<std::int32_t>()) {
        parent.append_child("integer").text().set(std::to_string(*i).c_str());
    } else if (const auto* f = v.As<float>()) {
        parent.append_child("real").text().set(Corvane::Runtime::FormatArg(*f).ToText("").c_str());
    } else if (const auto* list = v.As<PlistList>()) {
        pugi::xml_node a = parent.append_child("array");
        for (const Value& item : *list) WriteValue(a, item);
    } else if (const auto* dict = v.As<PlistDict>()) {
        WriteDict(parent, *dict);
    } else {
        // Integers of other widths and double end here too; they are not narrowed to int32 or
        // float.
        throw Exception("Unexpected type: " + TypeNameOf(v));
    }
}

}  // namespace

Value PlistParser::Parse(std::string_view document) {
    pugi::xml_document doc;
    // No doctype processing: entities stay unexpanded and nothing is fetched.
    pugi::xml_parse_result r =
        doc.load_buffer(document.data(), document.size(), pugi::parse_default, pugi::encoding_auto);
    if (!r)
        throw Corvane::Platform::FormatException(std::string("Not a well-formed XML document: ") + r.description() +
                                                 " at offset " + std::to_string(r.offset) + ".");
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "plist") throw Exception(kUnsupported);
    // A missing child is a null node, which tests false. If both kinds are present the dict wins,
    // and a plist holding just a string is refused.
    if (pugi::xml_node dict = root.child("dict")) return ReadDict(dict, 1);
    if (pugi::xml_node array = root.child("array")) return ReadArray(array, 1);
    throw Exception(kUnsupported);
}

Value PlistParser::Read(const std::filesystem::path& path) { return Parse(detail::ReadFileBytes(path)); }

std::string PlistParser::ToText(const PlistDict& dict) {
    pugi::xml_document doc;
    // Added by hand so that the encoding is stated; save would otherwise put out a declaration
    // with the version alone.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value((std::string("plist PUBLIC \"") + kPublicId + "\" \"" + kSystemId + "\"").c_str());
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    WriteDict(plist, dict);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void PlistParser::Write(const PlistDict& dict, const std::filesystem::path& fileName) {
    // ToText finishes before ReplaceFile touches the disk, so an unsupported value throws with the
    // old file intact.
    detail::ReplaceFile(fileName, ToText(dict));
}

}  // namespace Drav::DravSDK
