/*
 * Fills the probe's call table with one lambda per "Type.Member" name, which unpacks the JSON
 * arguments, runs the helper and packs the result as JSON. The small readers and Out overloads at
 * the top do the shape work, so a misfit throws and AnswerLine turns it into an error answer. An
 * absent argument often selects an overload or a default, while an explicit null is passed on as a
 * null or refused. Most calls stand alone, but the transform map and the static settings of
 * several helpers outlive a request, so for those the order of requests matters.
 */
#include "helpers/probe/probe.h"

#include "helpers/adaptive_performance_config.h"
#include "helpers/array_extensions.h"
#include "helpers/body_extensions.h"
#include "helpers/camera_adapter.h"
#include "helpers/collection_tool_extensions.h"
#include "helpers/common_extensions.h"
#include "helpers/ienumerable_extension.h"
#include "helpers/int_rect.h"
#include "helpers/io_extension.h"
#include "helpers/object_extensions.h"
#include "helpers/probe/arguments.h"
#include "helpers/string_extention.h"
#include "helpers/sound_post_event.h"
#include "helpers/string_id.h"
#include "helpers/t_profiler.h"
#include "helpers/utility_byte.h"
#include "helpers/utility_encryption.h"
#include "helpers/utility_json.h"
#include "helpers/utility_marshal.h"
#include "helpers/utility_md5.h"
#include "helpers/utility_path.h"
#include "helpers/vibration.h"
#include "platform/app/application.h"

namespace Corvane::Probe {

using nlohmann::json;
using Platform::Value;
namespace U = Runtime::Utility;

namespace {

using namespace Args;
using Args::Out;

// An array of byte values, or null.
std::optional<U::ByteArray> Bytes(const json& a, std::size_t i) {
    // A null argument and an empty array are kept apart: null gives nullopt, which callers turn
    // into a null pointer for the helper, while [] gives a present array of no bytes.
    const json& v = Arg(a, i);
    if (v.is_null()) return std::nullopt;
    if (!v.is_array()) throw BadRequest("argument " + std::to_string(i) + " must be an array of bytes");
    U::ByteArray out;
    for (const auto& b : v) {
        // The integer test comes first, so that 1.5 or "7" is refused before a number is read from
        // it. The range test then keeps the narrowing below exact: 255 passes, 256 and -1 do not.
        if (!b.is_number_integer() || b.get<int>() < 0 || b.get<int>() > 255) throw BadRequest("bytes are 0..255");
        out.push_back(static_cast<std::uint8_t>(b.get<int>()));
    }
    return out;
}
std::vector<std::string> Texts(const json& a, std::size_t i) {
    std::vector<std::string> out;
    for (const auto& v : Arg(a, i)) {
        // A null element is refused here. The CSV call reads its own list because its elements may
        // be null.
        if (!v.is_string()) throw BadRequest("argument " + std::to_string(i) + " must be an array of texts");
        out.push_back(v.get<std::string>());
    }
    return out;
}
// Goes through the library's own JSON code, so a value gets the kind that code gives it. OutValue
// is the way back, and calls that take or answer late-bound values use this pair.
Value ValueOf(const json& v) { return U::Json::FromTreeAnyKind(v); }
ObjectArray Values(const json& a, std::size_t i) {
    const json& v = Arg(a, i);
    if (!v.is_array()) throw BadRequest("argument " + std::to_string(i) + " must be an array");
    ObjectArray out;
    for (const auto& e : v) out.push_back(ValueOf(e));
    return out;
}
// These overloads join the vector ones brought in from Args, so a lambda can write Out(x) whatever
// the helper returns. An unset optional becomes JSON null, which a caller can tell from an empty
// text or array.
json Out(const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); }
json Out(const U::ByteArray& b) { return json(b); }
json Out(const std::optional<U::ByteArray>& b) { return b ? json(*b) : json(nullptr); }
json OutValue(const Value& v) { return U::Json::ToTree(v); }

// Reads three cases: an absent argument means UTF-8, an explicit null means a null encoding
// pointer, and a text is looked up by name.
const Encoding* EncodingArg(const json& a, std::size_t i) {
    // The outer test joins absent and null, and the inner one parts them again: ["a"] with i = 1
    // gives UTF-8, ["a", null] gives nullptr. The null form lets a request show how the helper
    // treats a missing encoding.
    if (!Given(a, i) || Arg(a, i).is_null()) return Given(a, i) ? nullptr : Encoding::UTF8();
    const Encoding* e = Encoding::ByName(Str(a, i));
    if (!e) throw BadRequest("unknown encoding");
    return e;
}

// All four members are required, unlike in a vector, where a missing one counts as 0. A missing or
// non-numeric member makes at() or get() throw a json exception, which AnswerLine reports as a
// ProbeError.
IntRect RectArg(const json& a, std::size_t i) {
    const json& r = Arg(a, i);
    if (!r.is_object()) throw BadRequest("argument " + std::to_string(i) + " must be a rectangle");
    return IntRect(r.at("minX").get<int>(), r.at("minY").get<int>(), r.at("maxX").get<int>(), r.at("maxY").get<int>());
}
json Out(const IntRect& r) { return {{"minX", r.mMinX}, {"minY", r.mMinY}, {"maxX", r.mMaxX}, {"maxY", r.mMaxY}}; }

// Members left out count as 0, also for a scale: {"x": 2} reads as (2, 0, 0), not (2, 1, 1).
Platform::Vector3 VecArg(const json& a, std::size_t i) { return V3(Arg(a, i)); }

// The general conversion's target, by the type names log texts use.
template <class F>
json WithType(const std::string& name, F&& f) {
    // Picks a C++ type at run time by calling f with a default value of it. The callers' generic
    // lambdas use decltype of that value and ignore the value itself. Each branch instantiates f,
    // so f must compile for all seven types and return something that converts to json, whichever
    // name the request carries.
    if (name == "System.Int32") return f(std::int32_t{});
    if (name == "System.Int64") return f(std::int64_t{});
    if (name == "System.Byte") return f(std::uint8_t{});
    if (name == "System.Single") return f(float{});
    if (name == "System.Double") return f(double{});
    if (name == "System.Boolean") return f(bool{});
    if (name == "System.String") return f(std::string{});
    throw BadRequest("unsupported type " + name);
}

// Transforms made by "Transform.Create", by id.
std::map<long long, Platform::Ref<Platform::Transform>>& Transforms() {
    // Built on first use and kept until the program ends, so an id from one request works in later
    // ones. Nothing here removes an entry, and Transform.Create relies on that when it derives the
    // next id from the size.
    static std::map<long long, Platform::Ref<Platform::Transform>> t;
    return t;
}
Platform::Ref<Platform::Transform> TransformArg(const json& a, std::size_t i) {
    // Uses find, not operator[]: an unknown id must not add an empty entry, because that would
    // raise the size from which new ids are made.
    auto it = Transforms().find(Int(a, i));
    if (it == Transforms().end() || !it->second) throw BadRequest("no transform with that id");
    return it->second;
}
// Reports the whole pose, so a caller of a body copy sees both what changed and what stayed. The
// scale is the local one, matching what Transform.Create sets.
json Pose(const Platform::Ref<Platform::Transform>& t) {
    return {{"position", Out(t->Position())}, {"euler", Out(t->EulerAngles())}, {"scale", Out(t->LocalScale())}};
}

}  // namespace

// Registers the calls. The stored lambdas run long after this constructor has returned, so they
// must not hold references to its locals; c is used through a reference just by the registering
// helpers below, while the constructor runs. Assigning to a name that is already there replaces
// the earlier call without notice.
Probe::Probe() {
    auto& c = m_calls;
    using SE = StringExtention;
    // StringExtention
    c["StringExtention.IsNullOrEmpty"] = [](const json& a) { return json(SE::IsNullOrEmpty(Text(a, 0))); };
    c["StringExtention.IsNotNullAndEmpty"] = [](const json& a) { return json(SE::IsNotNullAndEmpty(Text(a, 0))); };
    c["StringExtention.IsTrimNotNullAndEmpty"] = [](const json& a) { return json(SE::IsTrimNotNullAndEmpty(Text(a, 0))); };
    // The separator arrives as UTF-8 text but the helper takes a code point, so it is decoded
    // rather than read as sep[0], which would cut a character such as "é" after its first byte.
    // The empty check must come before decoding, which starts at index 0. Text after the first
    // code point is ignored.
    c["StringExtention.Split"] = [](const json& a) {
        std::string sep = Str(a, 1);
        std::size_t i = 0;
        if (sep.empty()) throw BadRequest("the separator is one character");
        char32_t ch = InvariantText::NextCodePoint(sep, i);
        return json(SE::Split(Text(a, 0), ch));
    };
    c["StringExtention.UppercaseFirst"] = [](const json& a) { return json(SE::UppercaseFirst(Text(a, 0))); };
    c["StringExtention.LowercaseFirst"] = [](const json& a) { return json(SE::LowercaseFirst(Text(a, 0))); };
    c["StringExtention.ToUnixLineEndings"] = [](const json& a) { return json(SE::ToUnixLineEndings(Text(a, 0))); };
    c["StringExtention.ToCSV"] = [](const json& a) {
        std::vector<OptionalText> values;
        // A null element becomes an unset text and so stays distinct from "". An element of
        // another kind makes get throw, and the request is answered with a ProbeError.
        for (const auto& v : Arg(a, 0)) values.push_back(v.is_null() ? OptionalText() : OptionalText(v.get<std::string>()));
        return json(SE::ToCSV(values));
    };
    c["StringExtention.ArrayFromCSV"] = [](const json& a) { return json(SE::ArrayFromCSV(Text(a, 0))); };
    c["StringExtention.ToSpacedCamelCase"] = [](const json& a) { return json(SE::ToSpacedCamelCase(Text(a, 0))); };
    c["StringExtention.FillFormat"] = [](const json& a) { return json(SE::FillFormat(Text(a, 0), Values(a, 1))); };
    c["StringExtention.Append"] = [](const json& a) { return json(SE::Append(Text(a, 0), Text(a, 1))); };
    c["StringExtention.AddPrefix"] = [](const json& a) { return json(SE::AddPrefix(Text(a, 0), Text(a, 1))); };
    c["StringExtention.AppendFormat"] = [](const json& a) {
        return json(SE::AppendFormat(Text(a, 0), Text(a, 1), Values(a, 2)));
    };
    c["StringExtention.LastWord"] = [](const json& a) { return json(SE::LastWord(Text(a, 0))); };
    c["StringExtention.ToInt"] = [](const json& a) { return json(SE::ToInt(Text(a, 0), static_cast<int>(Int(a, 1)))); };
    c["StringExtention.ToFloat"] = [](const json& a) {
        return json(SE::ToFloat(Text(a, 0), static_cast<float>(Num(a, 1))));
    };
    c["StringExtention.ToDateTime"] = [](const json& a) {
        // A null text is parsed as an empty one. When parsing fails the second argument is
        // answered just as it came, whatever its JSON kind, and it is read in that case alone: a
        // request without it fails only if the date does not parse.
        auto d = InvariantText::ParseDateTime(Text(a, 0).value_or(""));
        if (!d) return Arg(a, 1);
        return json{{"year", d->Year}, {"month", d->Month}, {"day", d->Day}, {"hour", d->Hour},
                    {"minute", d->Minute}, {"second", d->Second}, {"ticks", d->Ticks}};
    };
    c["StringExtention.HasChinese"] = [](const json& a) { return json(SE::HasChinese(Text(a, 0))); };
    c["StringExtention.HasSpace"] = [](const json& a) { return json(SE::HasSpace(Text(a, 0))); };
    c["StringExtention.RemoveString"] = [](const json& a) { return json(SE::RemoveString(Text(a, 0), Texts(a, 1))); };

    // IOExtension (the path forms, and read-only file calls)
    using IO = IOExtension;
    // Registers a path helper that takes one text. The stored lambda copies the pointer f, since
    // path1 and its parameters are gone when a request arrives. A function with a default second
    // parameter does not fit this pointer type, as defaults are not part of a function's type, so
    // GetFileNameWithoutExtention is registered by hand below.
    auto path1 = [&c](const char* name, std::string (*f)(const IO::Text&)) {
        c[std::string("IOExtension.") + name] = [f](const json& a) { return json(f(Text(a, 0))); };
    };
    path1("MakePathStandard", IO::MakePathStandard);
    path1("GetPathParentFolder", IO::GetPathParentFolder);
    path1("GetDirectoryName", IO::GetDirectoryName);
    path1("GetFilePathWithoutExtention", IO::GetFilePathWithoutExtention);
    path1("GetFileNameWithoutExtend", IO::GetFileNameWithoutExtend);
    path1("GetFileExtendName", IO::GetFileExtendName);
    path1("GetDirPath", IO::GetDirPath);
    path1("GetLastDirName", IO::GetLastDirName);
    path1("ReadText", IO::ReadText);
    c["IOExtension.GetFileName"] = [](const json& a) {
        // Two overloads share this name, and the presence of a second argument chooses between
        // them. An explicit null counts as present and is then refused by Str.
        if (!Given(a, 1)) return json(IO::GetFileName(Text(a, 0)));
        std::string sep = Str(a, 1);
        // The helper takes a char, so the test counts bytes: "\\" passes, while "é" is two bytes
        // in UTF-8 and is refused, although StringExtention.Split accepts it.
        if (sep.size() != 1) throw BadRequest("the separator is one character");
        return json(IO::GetFileName(Text(a, 0), sep[0]));
    };
    c["IOExtension.GetFileNameWithoutExtention"] = [](const json& a) {
        std::string sep = Given(a, 1) ? Str(a, 1) : "/";
        if (sep.size() != 1) throw BadRequest("the separator is one character");
        return json(IO::GetFileNameWithoutExtention(Text(a, 0), sep[0]));
    };
    c["IOExtension.CombinePath"] = [](const json& a) { return json(IO::CombinePath(Text(a, 0), Text(a, 1))); };
    c["IOExtension.Combine"] = [](const json& a) { return json(IO::Combine(Texts(a, 0))); };
    c["IOExtension.GetDirSubFilePathList"] = [](const json& a) {
        // The two optional arguments treat null differently: a null suffix equals an absent one,
        // but a null recursion flag is refused, since Bool wants true or false.
        return json(IO::GetDirSubFilePathList(Text(a, 0), Given(a, 1) ? Bool(a, 1) : true,
                                              Given(a, 2) ? Text(a, 2) : std::nullopt));
    };
    c["IOExtension.GetDirSubDirNameList"] = [](const json& a) { return json(IO::GetDirSubDirNameList(Text(a, 0))); };

    // Arrays and collections (numbers or texts)
    c["ArrayExtensions.MergeSort"] = [](const json& a) {
        // Elements are read as doubles, so integers come back in floating form: [3, 1, 2] is
        // answered as [1.0, 2.0, 3.0]. A text in the list makes get throw.
        std::vector<double> v = Arg(a, 0).get<std::vector<double>>();
        ArrayExtensions::MergeSort(v, [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; });
        return json(v);
    };
    c["CollectionToolExtensions.KContains"] = [](const json& a) {
        ObjectArray v = Values(a, 0);
        json needle = Arg(a, 1);
        // Elements are compared in JSON form after a trip through Value and back, while the needle
        // is compared as it came. JSON equality is by content and across number kinds, so 1
        // matches 1.0 but not "1". An empty list gives false.
        for (const auto& e : v)
            if (OutValue(e) == needle) return json(true);
        return json(false);
    };
    c["CollectionToolExtensions.KFirst"] = [](const json& a) {
        // Elements stay json, so one list may mix numbers, texts and objects. The same holds for
        // the KLast, OrDefault, KUnion and Shuffle calls below.
        std::vector<json> v = Arg(a, 0).get<std::vector<json>>();
        return json(CollectionToolExtensions::KFirst(&v, static_cast<int>(Int(a, 1))));
    };
    c["CollectionToolExtensions.KLast"] = [](const json& a) {
        std::vector<json> v = Arg(a, 0).get<std::vector<json>>();
        return json(CollectionToolExtensions::KLast(&v, static_cast<int>(Int(a, 1))));
    };
    c["CollectionToolExtensions.KFirstOrDefault"] = [](const json& a) {
        std::vector<json> v = Arg(a, 0).get<std::vector<json>>();
        // The result is a json element already and needs no wrapping. A default-constructed json
        // is null.
        return CollectionToolExtensions::KFirstOrDefault(&v);
    };
    c["CollectionToolExtensions.KLastOrDefault"] = [](const json& a) {
        std::vector<json> v = Arg(a, 0).get<std::vector<json>>();
        return CollectionToolExtensions::KLastOrDefault(&v);
    };
    c["CollectionToolExtensions.KJoin"] = [](const json& a) {
        ObjectArray v = Values(a, 0);
        std::vector<std::string> texts;
        // KJoin takes texts, so each element is converted first; this is what lets a list of
        // numbers be joined.
        for (const auto& e : v) texts.push_back(Convert::ToString(e));
        return json(CollectionToolExtensions::KJoin(&texts, Str(a, 1)));
    };
    c["CollectionToolExtensions.KUnion"] = [](const json& a) {
        std::vector<json> x = Arg(a, 0).get<std::vector<json>>(), y = Arg(a, 1).get<std::vector<json>>();
        // Equality is handed in, since the elements are json: objects match by content, and 1 and
        // 1.0 count as the same element.
        return json(CollectionToolExtensions::KUnion(&x, &y, std::equal_to<json>()));
    };
    c["CollectionToolExtensions.Shuffle"] = [](const json& a) {
        std::vector<json> v = Arg(a, 0).get<std::vector<json>>();
        CollectionToolExtensions::Shuffle(&v);
        return json(v);
    };
    c["IEnumerableExtension.Merge"] = [](const json& a) {
        auto dict = [](const json& o) {
            if (!o.is_object()) throw BadRequest("dictionaries are JSON objects");
            Platform::OrderedDict<std::string, json> d;
            // The default json object iterates in key order, so the dictionary is filled
            // alphabetically and not in the order of the request text: {"b": 1, "a": 2} adds "a"
            // first.
            for (auto it = o.begin(); it != o.end(); ++it) d.Add(it.key(), it.value());
            return d;
        };
        std::vector<Platform::OrderedDict<std::string, json>> rest;
        for (const auto& o : Arg(a, 1)) rest.push_back(dict(o));
        // Starting from an object makes an empty merge answer {} and not null. Keys are sorted
        // again on output, so the answer shows which value won for a key but not the order the
        // merge produced.
        json out = json::object();
        for (const auto& [k, v] : IEnumerableExtension::Merge(dict(Arg(a, 0)), rest)) out[k] = v;
        return out;
    };

    // CommonExtensions
    c["CommonExtensions.ToByte"] = [](const json& a) { return json(CommonExtensions::ToByte(Text(a, 0))); };
    c["CommonExtensions.ToInt64"] = [](const json& a) { return json(CommonExtensions::ToInt64(Text(a, 0))); };
    c["CommonExtensions.ToFloat"] = [](const json& a) { return json(CommonExtensions::ToFloat(Text(a, 0))); };
    c["CommonExtensions.ToInt32"] = [](const json& a) { return json(CommonExtensions::ToInt32(ValueOf(Arg(a, 0)))); };
    c["CommonExtensions.Get"] = [](const json& a) {
        ObjectArray args = Values(a, 0);
        int offset = static_cast<int>(Int(a, 1));
        bool log = Given(a, 3) ? Bool(a, 3) : true;
        // Arguments are [values, offset, type name, log], with log true when absent. Capturing by
        // reference is sound because WithType calls the lambda before this statement ends. The
        // typed result is wrapped in a Value so that OutValue can write any of the types.
        return WithType(Str(a, 2), [&](auto t) { return OutValue(Value(CommonExtensions::Get<decltype(t)>(args, offset, log))); });
    };
    c["GenericUtil.GetTypeName"] = [](const json& a) {
        return WithType(Str(a, 0), [](auto t) { return json(GenericUtil::GetTypeName<decltype(t)>()); });
    };

    // Utility.Byte and Utility.Converter
    c["Utility.Byte.GetBuffer"] = [](const json& a) {
        auto b = Bytes(a, 0);
        // Points into the local b, or is null for a null argument, so b must live until the helper
        // has returned. The other byte calls follow the same pattern.
        const U::ByteArray* p = b ? &*b : nullptr;
        // The number of arguments picks the overload, tested from the longest form down: a third
        // argument implies a second, so the reverse order would hide the three-argument form.
        if (Given(a, 2)) return json(U::Byte::GetBuffer(p, static_cast<int>(Int(a, 1)), static_cast<int>(Int(a, 2))));
        if (Given(a, 1)) return json(U::Byte::GetBuffer(p, static_cast<int>(Int(a, 1))));
        return json(U::Byte::GetBuffer(p));
    };
    c["Utility.Converter.GetBytes"] = [](const json& a) {
        const json& v = Arg(a, 0);
        // Texts and nulls must be sorted out first, because the second argument means an encoding
        // for them and a type name for everything else. A lone [null] therefore reaches the text
        // overload.
        if (v.is_string() || v.is_null()) return Out(U::Converter::GetBytes(Text(a, 0), EncodingArg(a, 1)));
        std::string type = Str(a, 1);
        // With a buffer (and start index) the bytes are written into it and the buffer answered.
        auto emit = [&](auto v) {
            if (!Given(a, 2)) return Out(U::Converter::GetBytes(v));
            auto buf = Bytes(a, 2);
            // The start index is 0 when absent. The answer is the whole buffer, including bytes
            // the value did not touch: a two-byte value written at index 1 of a four-byte buffer
            // still answers four bytes.
            U::Converter::GetBytes(v, buf ? &*buf : nullptr, Given(a, 3) ? static_cast<int>(Int(a, 3)) : 0);
            return Out(*buf);
        };
        if (type == "System.Boolean") return emit(Bool(a, 0));
        // The static type of the value passed to emit selects the GetBytes overload, so each
        // branch casts to exactly the named type. A character is given as its code number, 65 for
        // "A".
        if (type == "System.Char") return emit(static_cast<char16_t>(Int(a, 0)));
        if (type == "System.Int16") return emit(static_cast<std::int16_t>(Int(a, 0)));
        if (type == "System.UInt16") return emit(static_cast<std::uint16_t>(Int(a, 0)));
        if (type == "System.Int32") return emit(static_cast<std::int32_t>(Int(a, 0)));
        if (type == "System.UInt32") return emit(static_cast<std::uint32_t>(Int(a, 0)));
        if (type == "System.Int64") return emit(static_cast<std::int64_t>(Int(a, 0)));
        // Read directly as unsigned: Int returns a long long, which cannot hold values above
        // 9223372036854775807.
        if (type == "System.UInt64") return emit(Arg(a, 0).get<std::uint64_t>());
        if (type == "System.Single") return emit(static_cast<float>(Num(a, 0)));
        if (type == "System.Double") return emit(Num(a, 0));
        throw BadRequest("unsupported type " + type);
    };
    c["Utility.Converter.GetValue"] = [](const json& a) {
        auto b = Bytes(a, 0);
        const U::ByteArray* p = b ? &*b : nullptr;
        std::string type = Str(a, 1);
        int start = Given(a, 2) ? static_cast<int>(Int(a, 2)) : 0;
        if (type == "System.Boolean") return json(U::Converter::GetBoolean(p, start));
        // Cast to int so that the character is answered as its code number, the same form GetBytes
        // accepts.
        if (type == "System.Char") return json(static_cast<int>(U::Converter::GetChar(p, start)));
        if (type == "System.Int16") return json(U::Converter::GetInt16(p, start));
        if (type == "System.UInt16") return json(U::Converter::GetUInt16(p, start));
        if (type == "System.Int32") return json(U::Converter::GetInt32(p, start));
        if (type == "System.UInt32") return json(U::Converter::GetUInt32(p, start));
        if (type == "System.Int64") return json(U::Converter::GetInt64(p, start));
        if (type == "System.UInt64") return json(U::Converter::GetUInt64(p, start));
        if (type == "System.Single") return json(U::Converter::GetSingle(p, start));
        if (type == "System.Double") return json(U::Converter::GetDouble(p, start));
        throw BadRequest("unsupported type " + type);
    };
    c["Utility.Converter.GetString"] = [](const json& a) {
        auto b = Bytes(a, 0);
        const U::ByteArray* p = b ? &*b : nullptr;
        // A third argument selects the overload with two integers, and the encoding then moves
        // from index 1 to index 3. So [bytes, 0, 3] uses UTF-8 because index 3 is absent, and
        // [bytes, null] passes a null encoding.
        if (Given(a, 2))
            return json(U::Converter::GetString(p, static_cast<int>(Int(a, 1)), static_cast<int>(Int(a, 2)),
                                                EncodingArg(a, 3)));
        return json(U::Converter::GetString(p, EncodingArg(a, 1)));
    };
    c["Utility.Converter.SetScreenDpi"] = [](const json& a) {
        // The conversions below send just a length, so a caller who needs a definite resolution
        // sends this request before them. The setting belongs to the process, not to one request.
        U::Converter::SetScreenDpi(static_cast<float>(Num(a, 0)));
        return json(nullptr);
    };
    c["Utility.Converter.GetCentimetersFromPixels"] = [](const json& a) {
        return json(U::Converter::GetCentimetersFromPixels(static_cast<float>(Num(a, 0))));
    };
    c["Utility.Converter.GetPixelsFromCentimeters"] = [](const json& a) {
        return json(U::Converter::GetPixelsFromCentimeters(static_cast<float>(Num(a, 0))));
    };
    c["Utility.Converter.GetInchesFromPixels"] = [](const json& a) {
        return json(U::Converter::GetInchesFromPixels(static_cast<float>(Num(a, 0))));
    };
    c["Utility.Converter.GetPixelsFromInches"] = [](const json& a) {
        return json(U::Converter::GetPixelsFromInches(static_cast<float>(Num(a, 0))));
    };

    // Utility.Encryption
    c["Utility.Encryption.GetXorBytes"] = [](const json& a) {
        auto b = Bytes(a, 0);
        // Two shapes are read: [bytes, code] and [bytes, int, int, code]. The presence of index 3
        // decides both where the code is found and, below, which overload runs.
        auto code = Bytes(a, Given(a, 3) ? 3 : 1);
        const U::ByteArray* p = b ? &*b : nullptr;
        const U::ByteArray* k = code ? &*code : nullptr;
        if (Given(a, 3))
            return Out(U::Encryption::GetXorBytes(p, static_cast<int>(Int(a, 1)), static_cast<int>(Int(a, 2)), k));
        return Out(U::Encryption::GetXorBytes(p, k));
    };
    c["Utility.Encryption.GetQuickXorBytes"] = [](const json& a) {
        auto b = Bytes(a, 0);
        auto code = Bytes(a, 1);
        return Out(U::Encryption::GetQuickXorBytes(b ? &*b : nullptr, code ? &*code : nullptr));
    };

    // Utility.Json: values by the kind the text holds, or through a named converter type.
    c["Utility.Json.ToJson"] = [](const json& a) { return json(U::Json::ToJson(ValueOf(Arg(a, 0)))); };
    c["Utility.Json.ToObject"] = [](const json& a) {
        auto type = Text(a, 0);
        if (!type) return OutValue(U::Json::ToObject(nullptr, Str(a, 1)));
        // The array type is handled before WithType, which does not know this name and would
        // refuse it. A null type name passes a null type pointer instead.
        if (*type == "System.Object[]") return OutValue(U::Json::ToObject(&typeid(ObjectArray), Str(a, 1)));
        return WithType(*type, [&](auto t) { return OutValue(U::Json::ToObject(&typeid(decltype(t)), Str(a, 1))); });
    };

    // Utility.Marshal (the cached block), Utility.MD5, Utility.Path
    c["Utility.Marshal.EnsureCachedHGlobalSize"] = [](const json& a) {
        // The block is shared by the whole process, so its size is read back after the call and
        // answered; later requests see the same block until it is freed.
        U::Marshal::EnsureCachedHGlobalSize(static_cast<int>(Int(a, 0)));
        return json(U::Marshal::CachedHGlobalSize());
    };
    c["Utility.Marshal.CachedHGlobalSize"] = [](const json&) { return json(U::Marshal::CachedHGlobalSize()); };
    c["Utility.Marshal.FreeCachedHGlobal"] = [](const json&) {
        U::Marshal::FreeCachedHGlobal();
        return json(nullptr);
    };
    c["Utility.Marshal.StructureToBytes"] = [](const json& a) {
        // An array of 32-bit integers stands for a structure of that many int fields.
        auto fields = Arg(a, 0).get<std::vector<std::int32_t>>();
        // Must precede the initialiser below, which reads fields[0] and fields[1] without a bounds
        // check. The two 32-bit members make a structure of 8 bytes without padding.
        if (fields.size() != 2) throw BadRequest("the structure is two 32-bit integers");
        struct Two {
            std::int32_t a, b;
        } s{fields[0], fields[1]};
        return Out(Given(a, 1) ? U::Marshal::StructureToBytes(s, static_cast<int>(Int(a, 1))) : U::Marshal::StructureToBytes(s));
    };
    c["Utility.MD5.ComputeHash"] = [](const json& a) {
        auto b = Bytes(a, 0);
        // ComputeHash is given the array itself, so a null has to be caught before b is
        // dereferenced. It is answered under the platform exception's own kind, not as a
        // ProbeError.
        if (!b) throw Platform::ArgumentNullException("Value cannot be null.", "bytes");
        return json(U::MD5::ComputeHash(*b));
    };
    c["Utility.MD5.GetFileMD5"] = [](const json& a) { return Out(U::MD5::GetFileMD5(Str(a, 0))); };
    c["Utility.Path.GetRegularPath"] = [](const json& a) { return Out(U::Path::GetRegularPath(Text(a, 0))); };
    c["Utility.Path.GetRemotePath"] = [](const json& a) { return Out(U::Path::GetRemotePath(Text(a, 0))); };

    // IntRect: rectangles in and out as {"minX", "minY", "maxX", "maxY"}.
    c["IntRect.Clear"] = [](const json&) {
        IntRect r;
        r.Clear();
        return Out(r);
    };
    c["IntRect.AddPoint"] = [](const json& a) {
        // The rectangle is a local copy built from the request, changed and sent back. No
        // rectangle is kept between requests, so a caller chains steps by passing the last answer
        // in again.
        IntRect r = RectArg(a, 0);
        r.AddPoint(static_cast<int>(Int(a, 1)), static_cast<int>(Int(a, 2)));
        return Out(r);
    };
    c["IntRect.Offset"] = [](const json& a) {
        IntRect r = RectArg(a, 0);
        r.Offset(static_cast<int>(Int(a, 1)), static_cast<int>(Int(a, 2)));
        return Out(r);
    };
    c["IntRect.Expand"] = [](const json& a) {
        IntRect r = RectArg(a, 0);
        r.Expand(static_cast<int>(Int(a, 1)), static_cast<int>(Int(a, 2)));
        return Out(r);
    };
    c["IntRect.Width"] = [](const json& a) { return json(RectArg(a, 0).Width()); };
    c["IntRect.Height"] = [](const json& a) { return json(RectArg(a, 0).Height()); };
    c["IntRect.Empty"] = [](const json& a) { return json(RectArg(a, 0).Empty()); };
    c["IntRect.Contains"] = [](const json& a) {
        // The shape of the second argument chooses the overload: an object is read as a rectangle,
        // otherwise two integers are read as a point.
        if (Arg(a, 1).is_object()) return json(RectArg(a, 0).Contains(RectArg(a, 1)));
        return json(RectArg(a, 0).Contains(static_cast<int>(Int(a, 1)), static_cast<int>(Int(a, 2))));
    };
    c["IntRect.ContainsInclusive"] = [](const json& a) {
        return json(RectArg(a, 0).ContainsInclusive(static_cast<int>(Int(a, 1)), static_cast<int>(Int(a, 2))));
    };
    c["IntRect.Intersects"] = [](const json& a) { return json(RectArg(a, 0).Intersects(RectArg(a, 1))); };
    c["IntRect.Equals"] = [](const json& a) { return json(RectArg(a, 0).Equals(RectArg(a, 1))); };

    // Runtime services
    c["StringId.StringToHash"] = [](const json& a) {
        auto t = Text(a, 0);
        if (!t) throw Platform::ArgumentNullException("Value cannot be null.", "val");
        return json(StringId::StringToHash(*t));
    };
    c["StringId.HashToString"] = [](const json& a) { return json(StringId::HashToString(static_cast<int>(Int(a, 0)))); };
    c["TProfiler.SetProfileLevel"] = [](const json& a) {
        TProfiler::SetProfileLevel(static_cast<int>(Int(a, 0)));
        return json(nullptr);
    };
    c["TProfiler.BeginSample"] = [](const json&) {
        // The request's arguments are not read. Levels persist between requests, so the effect of
        // a Begin or End is observed by asking for TProfiler.State afterwards.
        TProfiler::BeginSample("");
        return json(nullptr);
    };
    c["TProfiler.EndSample"] = [](const json&) {
        TProfiler::EndSample();
        return json(nullptr);
    };
    c["TProfiler.State"] = [](const json&) {
        return json{{"profileLevel", TProfiler::ProfileLevel()}, {"currLevel", TProfiler::CurrentLevel()},
                    {"sampleLevel", TProfiler::SampleLevel()}};
    };
    c["CameraAdapter.FieldOfView"] = [](const json& a) {
        float fov;
        // fov starts uninitialised and may be read only after a true result; a false one is
        // answered as null.
        if (!CameraAdapter::FieldOfViewFor(Int(a, 0), Int(a, 1), fov)) return json(nullptr);
        return json(fov);
    };
    using APC = Glimmora::AdaptivePerformance::AdaptivePerformanceConfig;
    c["AdaptivePerformanceConfig.SetConfig"] = [](const json& a) { return json(APC::SetConfig(Str(a, 0), Str(a, 1))); };
    c["AdaptivePerformanceConfig.GetRawConfig"] = [](const json& a) { return json(APC::GetRawConfig(Str(a, 0))); };
    c["AdaptivePerformanceConfig.HaveConfig"] = [](const json& a) { return json(APC::HaveConfig(Str(a, 0))); };
    c["AdaptivePerformanceConfig.GetBoolConfig"] = [](const json& a) { return json(APC::GetBoolConfig(Str(a, 0), Bool(a, 1))); };
    c["AdaptivePerformanceConfig.GetIntConfig"] = [](const json& a) {
        return json(APC::GetIntConfig(Str(a, 0), static_cast<int>(Int(a, 1))));
    };
    c["AdaptivePerformanceConfig.GetFloatConfig"] = [](const json& a) {
        return json(APC::GetFloatConfig(Str(a, 0), static_cast<float>(Num(a, 1))));
    };
    c["AdaptivePerformanceConfig.GetStringConfig"] = [](const json& a) {
        return json(APC::GetStringConfig(Str(a, 0), Str(a, 1)));
    };
    c["Vibration.AndroidVersion"] = [](const json& a) {
        // [platform is Android, operating-system text]
        Platform::Application::SetPlatform(Bool(a, 0) ? Platform::RuntimePlatform::Android
                                                      : Platform::RuntimePlatform::LinuxPlayer);
        // Both settings have to be in place before the version is asked for. They stay set after
        // the answer, so later requests run under the platform chosen here: Android for true, the
        // Linux player for false.
        Platform::SystemInfo::SetOperatingSystem(Str(a, 1));
        return json(Vibration::AndroidVersion());
    };
    c["SoundPostEvent.PostEvent"] = [](const json& a) { return json(SoundPostEvent::PostEvent(Str(a, 0), {})); };

    // Transforms by id, for the body copies.
    c["Transform.Create"] = [](const json& a) {
        auto t = Platform::SceneObject::Create("probe")->GetTransform();
        // Arguments are positional, so a scale alone needs the first two filled in: [{}, {}, {"x":
        // 2, "y": 2, "z": 2}] also sets position and angles to 0. A null is refused, because it
        // counts as given but is not an object.
        if (Given(a, 0)) t->SetPosition(VecArg(a, 0));
        if (Given(a, 1)) t->SetEulerAngles(VecArg(a, 1));
        if (Given(a, 2)) t->SetLocalScale(VecArg(a, 2));
        // Ids run 1, 2, 3 and so on. Size plus one stays unique only while entries are never
        // erased; with removal, a new id could overwrite a live transform.
        long long id = static_cast<long long>(Transforms().size()) + 1;
        Transforms()[id] = t;
        return json{{"id", id}};
    };
    c["Transform.Get"] = [](const json& a) { return Pose(TransformArg(a, 0)); };
    // Registers a copy between two transforms, both looked up by id. The first is the one whose
    // pose is answered. As in path1, the stored lambda keeps its own copy of f.
    auto body = [&c](const char* name, void (*f)(const BodyExtensions::TransformRef&, const BodyExtensions::TransformRef&)) {
        c[std::string("BodyExtensions.") + name] = [f](const json& a) {
            f(TransformArg(a, 0), TransformArg(a, 1));
            return Pose(TransformArg(a, 0));
        };
    };
    body("UpdatePositionFromTransform", BodyExtensions::UpdatePositionFromTransform);
    body("UpdateRotationFromTransform", BodyExtensions::UpdateRotationFromTransform);
    body("UpdateScaleFromTransform", BodyExtensions::UpdateScaleFromTransform);
    body("UpdateRotationAndScaleFromTransform", BodyExtensions::UpdateRotationAndScaleFromTransform);
    // Registered by hand because its extra flag does not fit the two-transform signature that body
    // accepts.
    c["BodyExtensions.UpdateDirectionFromTransform"] = [](const json& a) {
        BodyExtensions::UpdateDirectionFromTransform(TransformArg(a, 0), TransformArg(a, 1), Bool(a, 2));
        return Pose(TransformArg(a, 0));
    };
}

}  // namespace Corvane::Probe
