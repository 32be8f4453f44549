/*
 * Converts values to JSON text and back through a table keyed by run-time type. ToJson builds a
 * tree with ToTree and dumps it; ToObject parses the text and passes the tree to FromTree. The
 * container converters call back into these tree functions for their elements, so nested data
 * recurses. The table is shared between threads under a reader-writer lock, which is released
 * before a converter runs.
 */
#include "helpers/utility_json.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/base/errors.h"

namespace Corvane::Runtime::Utility {

using Platform::Exception;
using Platform::Value;
using nlohmann::json;

namespace {

struct Table {
    std::shared_mutex lock;
    std::unordered_map<std::type_index, Json::Converter> converters;
};

// Builds both directions from nlohmann's own support for T.
template <class T>
Json::Converter Plain() {
    return {[](const Value& v) { return json(v.Get<T>()); }, [](const json& j) { return Value(j.get<T>()); }};
}

Table& TheTable() {
    // Built once, on first use, under the language's thread-safe static initialization. The table
    // is never deleted, so it stays usable while other statics are being destroyed.
    static Table* t = [] {
        auto* table = new Table;
        auto& c = table->converters;
        c[typeid(bool)] = Plain<bool>();
        c[typeid(std::int8_t)] = Plain<std::int8_t>();
        c[typeid(std::uint8_t)] = Plain<std::uint8_t>();
        c[typeid(std::int16_t)] = Plain<std::int16_t>();
        c[typeid(std::uint16_t)] = Plain<std::uint16_t>();
        c[typeid(std::int32_t)] = Plain<std::int32_t>();
        c[typeid(std::uint32_t)] = Plain<std::uint32_t>();
        c[typeid(std::int64_t)] = Plain<std::int64_t>();
        c[typeid(std::uint64_t)] = Plain<std::uint64_t>();
        c[typeid(float)] = Plain<float>();
        c[typeid(double)] = Plain<double>();
        c[typeid(std::string)] = Plain<std::string>();
        // The lambdas call Json functions that need this same table. That works because they run
        // during conversions, after the initializer has finished.
        c[typeid(ObjectArray)] = {[](const Value& v) {
                                      json arr = json::array();
                                      for (const auto& e : v.Get<ObjectArray>()) arr.push_back(Json::ToTree(e));
                                      return arr;
                                  },
                                  [](const json& j) {
                                      // Needed because nlohmann also lets objects and single
                                      // values be iterated, which would otherwise pass as arrays.
                                      if (!j.is_array()) throw Exception("The JSON value is not an array.");
                                      ObjectArray out;
                                      for (const auto& e : j) out.push_back(Json::FromTreeAnyKind(e));
                                      return Value(std::move(out));
                                  }};
        c[typeid(JsonObject)] = {[](const Value& v) {
                                     json obj = json::object();
                                     for (const auto& [k, e] : v.Get<JsonObject>()) obj[k] = Json::ToTree(e);
                                     return obj;
                                 },
                                 [](const json& j) {
                                     // Checked first because key() on the iterator is valid for
                                     // objects alone.
                                     if (!j.is_object()) throw Exception("The JSON value is not an object.");
                                     JsonObject out;
                                     for (auto it = j.begin(); it != j.end(); ++it)
                                         out[it.key()] = Json::FromTreeAnyKind(it.value());
                                     return Value(std::move(out));
                                 }};
        return table;
    }();
    return *t;
}

const Json::Converter& Find(const std::type_info& type) {
    Table& t = TheTable();
    // Held for the lookup alone. Container converters come back here for their elements, and
    // locking a shared_mutex twice on one thread is undefined.
    std::shared_lock g(t.lock);
    auto it = t.converters.find(type);
    if (it == t.converters.end()) throw Exception("No JSON converter for type '" + TypeNameOf(type) + "'.");
    return it->second;  // entries are never removed, and rehashing keeps node addresses
}

}  // namespace

void Json::RegisterConverter(const std::type_info& type, Converter converter) {
    Table& t = TheTable();
    std::unique_lock g(t.lock);
    // Replaces an existing entry in place. Find hands out references to these entries, so a type
    // must not be registered again while it is being converted.
    t.converters[type] = std::move(converter);
}

bool Json::HasConverter(const std::type_info& type) {
    Table& t = TheTable();
    std::shared_lock g(t.lock);
    return t.converters.count(type) != 0;
}

json Json::ToTree(const Value& v) {
    if (!v.HasValue()) return nullptr;
    // Text pointers are handled ahead of the table, which has no built-in entry for them; a null
    // pointer becomes JSON null.
    if (auto* cs = v.As<const char*>()) return *cs ? json(*cs) : json(nullptr);
    // Where int64_t is long, long long is a distinct type and would miss the int64 entry.
    if (auto* ll = v.As<long long>()) return json(*ll);
    return Find(v.Type()).Write(v);
}

Value Json::FromTree(const std::type_info& type, const json& j) {
    // Null gives an empty Value for whatever type was asked, even one without a converter.
    if (j.is_null()) return Value();
    return Find(type).Read(j);
}

Value Json::FromTreeAnyKind(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return Value();
        case json::value_t::boolean: return Value(j.get<bool>());
        case json::value_t::number_integer: return Value(j.get<std::int64_t>());
        // The parser marks non-negative integers as unsigned, so a plain 1 arrives here and is
        // narrowed to int64 to match negative numbers. Values from 2^63 upwards do not fit and
        // stay uint64.
        case json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<std::int64_t>(u));
            return Value(u);
        }
        case json::value_t::number_float: return Value(j.get<double>());
        case json::value_t::string: return Value(j.get<std::string>());
        case json::value_t::array: return FromTree(typeid(ObjectArray), j);
        case json::value_t::object: return FromTree(typeid(JsonObject), j);
        // Reached by nlohmann's binary and discarded kinds.
        default: throw Exception("The JSON value has no value kind.");
    }
}

std::string Json::ToJson(const Value& obj) {
    try {
        // Both steps can throw: ToTree for an unregistered type, dump for text that is not valid
        // UTF-8.
        return ToTree(obj).dump();
    } catch (const std::exception& e) {
        throw Exception(std::string("Can not convert to JSON with exception '") + e.what() + "'.");
    }
}

Value Json::ToObject(const std::type_info* objectType, const std::string& text) {
    // Outside the try, so this message is not wrapped in the conversion error.
    if (!objectType) throw Exception("Object type is invalid.");
    try {
        // Syntax errors, missing converters and mismatched kinds leave through the same handler,
        // with the inner text kept in the message.
        return FromTree(*objectType, json::parse(text));
    } catch (const std::exception& e) {
        throw Exception(std::string("Can not convert to object with exception '") + e.what() + "'.");
    }
}

}  // namespace Corvane::Runtime::Utility
