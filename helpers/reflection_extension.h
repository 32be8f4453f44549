// By-name access to the members a class registered for reflection
// (helpers/reflection.h). Unregistered members are unreachable: the public
// forms answer none, the private forms throw
// ArgumentException("Member '<name>' is not registered on '<type>'.", <parameter>).
//
//   Value hp = ReflectionExtension::GetFieldByReflect(player, "hp");
//   int secret = ReflectionExtension::GetPrivateField<int>(player, "secret");
//
// A null object throws NullReferenceException. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "helpers/reflection.h"

namespace Corvane {

class ReflectionExtension {
public:
    // Default names of the assemblies that hold game scripts and their editor counterparts.
    static constexpr const char* kGameScriptAssemblyName = "GameScripts";
    static constexpr const char* kEditorScriptAssemblyName = "GameScripts-Editor";

    // The full name of the first registered assembly whose full name starts with
    // the default name and ","; none when absent.
    static std::optional<std::string> GetGameScriptAssembly();
    static std::optional<std::string> GetEditorScriptAssembly();

    static Platform::Value InvokeByReflect(const std::shared_ptr<Platform::Object>& obj, const std::string& methodName,
                                           const ObjectArray& args);
    static Platform::Value GetFieldByReflect(const std::shared_ptr<Platform::Object>& obj, const std::string& fieldName);
    static Platform::Value GetPropertyByReflect(const std::shared_ptr<Platform::Object>& obj,
                                                const std::string& propertyName, const ObjectArray& index = {});

    template <class T>
    static T GetPrivateField(const std::shared_ptr<Platform::Object>& instance, const std::string& fieldName) {
        return Cast<T>(PrivateMember(instance, fieldName, Reflection::MemberKind::Field, "fieldName")
                           .GetValue(*instance));
    }
    template <class T>
    static T GetPrivateProperty(const std::shared_ptr<Platform::Object>& instance, const std::string& propertyName) {
        return Cast<T>(PrivateMember(instance, propertyName, Reflection::MemberKind::Property, "propertyName")
                           .GetValue(*instance));
    }
    static void SetPrivateField(const std::shared_ptr<Platform::Object>& instance, const std::string& fieldName,
                                const Platform::Value& value);
    static void SetPrivateProperty(const std::shared_ptr<Platform::Object>& instance, const std::string& propertyName,
                                   const Platform::Value& value);
    static Platform::Value CallPrivateMethod(const std::shared_ptr<Platform::Object>& instance,
                                             const std::string& methodName, const ObjectArray& param);

    static bool HasAttribute(const Reflection::MemberInfo& member, const std::type_info& attributeType, bool inherit);
    static bool HasAttribute(const std::type_info& type, const std::type_info& attributeType, bool inherit);
    template <class T>
    static std::shared_ptr<const T> GetFirstAttribute(const Reflection::MemberInfo& member, bool inherit) {
        return First<T>(Reflection::MemberAttributes(member, inherit));
    }
    template <class T>
    static std::shared_ptr<const T> GetFirstAttribute(const std::type_info& type, bool inherit) {
        return First<T>(Reflection::TypeAttributes(type, inherit));
    }

    static void Example() {}

    // The member, checked as the private forms check it.
    static const Reflection::MemberInfo& PrivateMember(const std::shared_ptr<Platform::Object>& instance,
                                                       const std::string& name, Reflection::MemberKind kind,
                                                       const char* param);

private:
    template <class T>
    static T Cast(const Platform::Value& v) {
        if constexpr (std::is_same_v<T, Platform::Value>) return v;
        else return v.Get<T>();
    }
    template <class T>
    static std::shared_ptr<const T> First(const std::vector<std::shared_ptr<const Attribute>>& list) {
        for (const auto& a : list)
            if (auto t = std::dynamic_pointer_cast<const T>(a)) return t;
        return nullptr;
    }
};

// Interfaces are classes registered with Reflection::Registrar::Interface().
class OOPExtension {
public:
    class ExampleInterface {
    public:
        virtual ~ExampleInterface() = default;
    };

    // False when `type` is itself an interface; otherwise whether the interface T is among its bases.
    template <class T>
    static bool ImplementsInterface(const std::type_info& type) {
        return ImplementsInterface(type, typeid(T));
    }
    template <class T, class O>
    static bool ImplementsInterface(const O* obj) {
        return obj && ImplementsInterface(typeid(*obj), typeid(T));
    }
    static bool ImplementsInterface(const std::type_info& type, const std::type_info& interfaceType);
    static bool Example();
};

}  // namespace Corvane
