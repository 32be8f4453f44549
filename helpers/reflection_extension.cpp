/*
 * Gives callers by-name access to objects, attribute and interface tests on types, and the full
 * names of the script assemblies, all on top of the reflection lookups. Object calls check the
 * pointer first, then look up the object's runtime type, then act through the MemberInfo found.
 * The public and private paths differ on a missing name: public calls return an empty Value, while
 * private ones go through PrivateMember and throw.
 */
#include "helpers/reflection_extension.h"

#include "platform/base/type_registry.h"

namespace Corvane {

using Platform::Value;
using Reflection::Access;
using Reflection::MemberKind;

namespace {

Platform::Object& Need(const std::shared_ptr<Platform::Object>& obj) {
    if (!obj) throw Platform::NullReferenceException();
    return *obj;
}

std::optional<std::string> AssemblyStartingWith(const std::string& name) {
    std::string prefix = name + ",";
    for (const auto& assembly : Platform::AssemblyNames()) {
        // Registered assemblies carry their short name; their full name adds the version.
        std::string full = assembly.find(',') == std::string::npos ? assembly + ", Version=0.0.0.0" : assembly;
        if (full.compare(0, prefix.size(), prefix) == 0) return full;
    }
    return std::nullopt;
}

const Reflection::MemberInfo* Lookup(const std::type_info& t, const std::string& name, MemberKind kind, Access a) {
    switch (kind) {
        case MemberKind::Field: return Reflection::FindField(t, name, a);
        case MemberKind::Property: return Reflection::FindProperty(t, name, a);
        case MemberKind::Method: return Reflection::FindMethod(t, name, a);
        // Types have no by-name lookup, so PrivateMember reports this kind as not registered.
        case MemberKind::Type: return nullptr;
    }
    return nullptr;
}

bool AnyOfType(const std::vector<std::shared_ptr<const Attribute>>& list, const std::type_info& attributeType) {
    for (const auto& a : list)
        if (a && Reflection::IsSameOrBase(attributeType, typeid(*a))) return true;
    return false;
}

}  // namespace

std::optional<std::string> ReflectionExtension::GetGameScriptAssembly() {
    return AssemblyStartingWith(kGameScriptAssemblyName);
}
std::optional<std::string> ReflectionExtension::GetEditorScriptAssembly() {
    return AssemblyStartingWith(kEditorScriptAssemblyName);
}

Value ReflectionExtension::InvokeByReflect(const std::shared_ptr<Platform::Object>& obj, const std::string& methodName,
                                           const ObjectArray& args) {
    Platform::Object& o = Need(obj);
    const auto* m = Reflection::FindMethod(typeid(o), methodName, Access::Public);
    // An empty Value can mean that no public method has this name or that a void method ran; the
    // two look alike to the caller. A wrong argument count or type still throws.
    return m ? m->Invoke(o, args) : Value();
}

Value ReflectionExtension::GetFieldByReflect(const std::shared_ptr<Platform::Object>& obj,
                                             const std::string& fieldName) {
    Platform::Object& o = Need(obj);
    const auto* m = Reflection::FindField(typeid(o), fieldName, Access::Public);
    return m ? m->GetValue(o) : Value();
}

Value ReflectionExtension::GetPropertyByReflect(const std::shared_ptr<Platform::Object>& obj,
                                                const std::string& propertyName, const ObjectArray& index) {
    Platform::Object& o = Need(obj);
    const auto* m = Reflection::FindProperty(typeid(o), propertyName, Access::Public);
    // The index is handed on to the getter, but getters registered through Registrar ignore it.
    return m ? m->GetValue(o, index) : Value();
}

// Finds a private member or throws, so the result can be used without a null test. Only the
// runtime class of the instance is searched: if a base class declares the private member and the
// object is of a derived class, the name is not found. param is the name of the caller's own
// parameter, passed on to the exception.
const Reflection::MemberInfo& ReflectionExtension::PrivateMember(const std::shared_ptr<Platform::Object>& instance,
                                                                 const std::string& name, MemberKind kind,
                                                                 const char* param) {
    Platform::Object& o = Need(instance);
    if (const auto* m = Lookup(typeid(o), name, kind, Access::Private)) return *m;
    throw Platform::ArgumentException("Member '" + name + "' is not registered on '" + TypeNameOf(typeid(o)) + "'.",
                                      param);
}

void ReflectionExtension::SetPrivateField(const std::shared_ptr<Platform::Object>& instance,
                                          const std::string& fieldName, const Value& value) {
    // PrivateMember runs before the argument *instance is evaluated, so a null instance ends in
    // its NullReferenceException and is not dereferenced here.
    PrivateMember(instance, fieldName, MemberKind::Field, "fieldName").SetValue(*instance, value);
}

void ReflectionExtension::SetPrivateProperty(const std::shared_ptr<Platform::Object>& instance,
                                             const std::string& propertyName, const Value& value) {
    PrivateMember(instance, propertyName, MemberKind::Property, "propertyName").SetValue(*instance, value);
}

Value ReflectionExtension::CallPrivateMethod(const std::shared_ptr<Platform::Object>& instance,
                                             const std::string& methodName, const ObjectArray& param) {
    return PrivateMember(instance, methodName, MemberKind::Method, "methodName").Invoke(*instance, param);
}

bool ReflectionExtension::HasAttribute(const Reflection::MemberInfo& member, const std::type_info& attributeType,
                                       bool inherit) {
    // For a private member inherit changes nothing, since MemberAttributes then returns only the
    // member's own tags.
    return AnyOfType(Reflection::MemberAttributes(member, inherit), attributeType);
}

bool ReflectionExtension::HasAttribute(const std::type_info& type, const std::type_info& attributeType,
                                       bool inherit) {
    return AnyOfType(Reflection::TypeAttributes(type, inherit), attributeType);
}

bool OOPExtension::ImplementsInterface(const std::type_info& type, const std::type_info& interfaceType) {
    // An interface does not count as implementing another one, even when it extends it. Otherwise
    // interfaceType must be registered and marked as an interface, and be reachable through the
    // registered bases of type; C++ inheritance alone is not enough.
    if (Reflection::IsInterface(type)) return false;
    return type != interfaceType && Reflection::IsInterface(interfaceType) &&
           Reflection::IsSameOrBase(interfaceType, type);
}

bool OOPExtension::Example() {
    // Local to this function, with Platform::Object as its only C++ base and no registration here.
    struct Sample : Platform::Object {};
    Sample s;
    return ImplementsInterface<ExampleInterface>(&s);
}

}  // namespace Corvane
