// JSON text to and from values, through a run-time table from type to
// converter. The target type always comes from the caller, never from the
// input. Built in: bool, the integers, float, double, std::string, ObjectArray
// (elements of any registered type; read back as bool, int64, double, text,
// ObjectArray or JsonObject) and JsonObject.
//
//   Utility::Json::RegisterConverter<Point>();              // through nlohmann to_json/from_json
//   std::string text = Utility::Json::ToJson(Value(Point{1, 2}));
//   Point p = Utility::Json::ToObject<Point>(text);
//
// Errors (Exception): "Can not convert to JSON with exception '{0}'.",
// "Object type is invalid.", "Can not convert to object with exception '{0}'."
// with the inner error's text. Registration from start-up code; conversions
// safe from any thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "helpers/convert.h"

namespace Corvane::Runtime::Utility {

// A JSON object read into values, keys in text order.
using JsonObject = std::map<std::string, Platform::Value>;

class Json {
public:
    struct Converter {
        std::function<nlohmann::json(const Platform::Value&)> Write;
        std::function<Platform::Value(const nlohmann::json&)> Read;
    };

    static void RegisterConverter(const std::type_info& type, Converter converter);
    // A type with nlohmann's to_json / from_json (or its built-in support).
    template <class T>
    static void RegisterConverter() {
        RegisterConverter(typeid(T), Converter{[](const Platform::Value& v) { return nlohmann::json(v.Get<T>()); },
                                               [](const nlohmann::json& j) { return Platform::Value(j.get<T>()); }});
    }
    static bool HasConverter(const std::type_info& type);

    static std::string ToJson(const Platform::Value& obj);
    static std::string Serialize(const Platform::Value& obj) { return ToJson(obj); }
    static Platform::Value ToObject(const std::type_info* objectType, const std::string& json);
    template <class T>
    static T ToObject(const std::string& json) {
        return ToObject(&typeid(T), json).template Get<T>();
    }
    template <class T>
    static T DeSerialize(const std::string& json) {
        return ToObject<T>(json);
    }

    // The tree forms used by converters of containers.
    static nlohmann::json ToTree(const Platform::Value& v);
    static Platform::Value FromTree(const std::type_info& type, const nlohmann::json& j);
    // A value of whatever kind the tree holds (bool, int64, double, text, ObjectArray, JsonObject, none).
    static Platform::Value FromTreeAnyKind(const nlohmann::json& j);
};

}  // namespace Corvane::Runtime::Utility
