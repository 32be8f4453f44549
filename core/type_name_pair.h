// Key of a state machine: an owner type and a name (never null: empty).
//
//   auto key = TypeNamePair::Of<IProcedureManager>("");   key.ToString() == "Corvane.Runtime.IProcedureManager"
//
// Value type; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "platform/base/type_registry.h"

namespace Corvane::Runtime {

// Full dotted name of a C++ type: its registered name, else the demangled
// name with "::" written as ".".
std::string FullTypeName(std::type_index type, const Platform::TypeInfo* info = nullptr);
std::string FullTypeName(const std::type_info& type);

class TypeNamePair {
public:
    TypeNamePair() = default;
    TypeNamePair(std::type_index type, const Platform::TypeInfo* info, std::string name)
        : m_Type(type), m_Info(info), m_Name(std::move(name)) {}
    explicit TypeNamePair(const Platform::TypeInfo* type, std::string name = {});

    template <class T>
    static TypeNamePair Of(std::string name = {}) {
        return TypeNamePair(typeid(T), Platform::TypeOf<T>(), std::move(name));
    }

    // typeid(void) for a default-made pair.
    std::type_index Type() const { return m_Type.value_or(std::type_index(typeid(void))); }
    bool HasType() const { return m_Type.has_value(); }
    const std::string& Name() const { return m_Name; }

    // Full type name, or "{type}.{name}"; throws "Type is invalid." without a type.
    std::string ToString() const;

    friend bool operator==(const TypeNamePair& a, const TypeNamePair& b) {
        return a.m_Type == b.m_Type && a.m_Name == b.m_Name;
    }
    friend bool operator!=(const TypeNamePair& a, const TypeNamePair& b) { return !(a == b); }

    struct Hash {
        std::size_t operator()(const TypeNamePair& p) const {
            return (p.m_Type ? p.m_Type->hash_code() : 0) ^ std::hash<std::string>{}(p.m_Name);
        }
    };

private:
    std::optional<std::type_index> m_Type;
    const Platform::TypeInfo* m_Info = nullptr;
    std::string m_Name;
};

}  // namespace Corvane::Runtime
