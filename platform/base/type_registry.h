// Process-wide registry of types by name: what C#-style code did with
// reflection (find a type by its dotted name, create it, test assignability).
//
//   CORVANE_REGISTER_TYPE(Corvane::Runtime::ProcedureLaunch, "Corvane.Runtime.ProcedureLaunch",
//                         Corvane::Runtime::ProcedureBase)
//   auto obj = CreateInstance(FindType("Corvane.Runtime.ProcedureLaunch"));
//
// Registration usually runs from static initialisers (also of code modules
// loaded at run time). Lookups are safe from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/base/object.h"

#ifndef CORVANE_ASSEMBLY_NAME
#define CORVANE_ASSEMBLY_NAME "Corvane.Runtime"
#endif

namespace Corvane::Platform {

struct TypeInfo {
    std::string FullName;      // dotted name, "Corvane.Runtime.Game"
    std::string Name;          // short name, "Game"
    std::string Namespace;     // "Corvane.Runtime"
    std::string AssemblyName;  // the module that registered it
    std::type_index CppType = typeid(void);
    std::vector<std::type_index> BaseTypes;  // direct bases
    bool IsAbstract = false;
    std::function<std::shared_ptr<Object>()> Factory;  // empty when abstract
    // Throws a null pointer to the class, so that a handler can test its bases
    // (registered or not); null for records not made by the registration macro.
    void (*ThrowPointer)() = nullptr;

    std::string AssemblyQualifiedName() const { return FullName + ", " + AssemblyName; }
};

// Registers (or replaces, for the same C++ type) a type. Returns the stored record.
const TypeInfo* RegisterType(TypeInfo info);

const TypeInfo* FindType(std::string_view fullName);
// Finds a type by full name registered by one assembly only.
const TypeInfo* FindType(std::string_view fullName, std::string_view assemblyName);
const TypeInfo* FindType(const std::type_info& cppType);
std::vector<const TypeInfo*> TypesOfAssembly(std::string_view assemblyName);
std::vector<std::string> AssemblyNames();

// True when an object of type `from` can be used as `to` (same type or a base).
bool IsAssignableFrom(const TypeInfo* to, const TypeInfo* from);

namespace detail {
bool DerivesFromCached(const TypeInfo* type, std::type_index to, bool (*probe)(void (*)()));
}

// True when `type`'s class is To or derives from it publicly, also through
// bases that are not registered. Answers are kept per pair of classes.
template <class To>
bool DerivesFrom(const TypeInfo* type) {
    if (!type) return false;
    if (type->CppType == typeid(To)) return true;
    return detail::DerivesFromCached(type, typeid(To), [](void (*thrower)()) {
        try {
            thrower();
        } catch (To*) {
            return true;
        } catch (...) {
        }
        return false;
    });
}

// Creates an instance; throws ArgumentNullException for a null type and
// NotSupportedException / InvalidOperationException for abstract types.
std::shared_ptr<Object> CreateInstance(const TypeInfo* type);

template <class T>
std::shared_ptr<T> CreateInstanceAs(const TypeInfo* type) {
    return std::dynamic_pointer_cast<T>(CreateInstance(type));
}

// Registered record of T, or null.
template <class T>
const TypeInfo* TypeOf() {
    return FindType(typeid(T));
}

// Short name of a C++ type: its registered Name, else the last component of its
// demangled name (no namespace, no template arguments' namespaces).
std::string ShortTypeName(const std::type_info& t);
std::string DemangledTypeName(const std::type_info& t);

namespace detail {
template <class T>
std::function<std::shared_ptr<Object>()> FactoryFor() {
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
        return {};
    } else {
        return [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
    }
}
template <class T>
void ThrowNullPointer() {
    throw static_cast<T*>(nullptr);
}
template <class... B>
std::vector<std::type_index> BasesOf() {
    return {std::type_index(typeid(B))...};
}
const TypeInfo* RegisterTypeFor(const std::type_info& t, std::string_view fullName, const char* assembly,
                                std::vector<std::type_index> bases, bool isAbstract,
                                std::function<std::shared_ptr<Object>()> factory, void (*throwPointer)() = nullptr);
}  // namespace detail

}  // namespace Corvane::Platform

#define CORVANE_TYPE_CAT2(a, b) a##b
#define CORVANE_TYPE_CAT(a, b) CORVANE_TYPE_CAT2(a, b)

// Registers Type under its dotted name, with its direct registered bases.
#define CORVANE_REGISTER_TYPE(Type, FullName, ...)                                                  \
    static const ::Corvane::Platform::TypeInfo* CORVANE_TYPE_CAT(corvane_type_reg_, __LINE__) =    \
        ::Corvane::Platform::detail::RegisterTypeFor(                                              \
            typeid(Type), FullName, CORVANE_ASSEMBLY_NAME,                                         \
            ::Corvane::Platform::detail::BasesOf<__VA_ARGS__>(), std::is_abstract_v<Type>,         \
            ::Corvane::Platform::detail::FactoryFor<Type>(), &::Corvane::Platform::detail::ThrowNullPointer<Type>);
