/*
 * Builds readable names for types, preferring the registered name and falling back to demangling,
 * and joins one with the pair's own name in ToString.
 */
#include "core/type_name_pair.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string_view>

#include "platform/base/errors.h"

namespace Corvane::Runtime {
namespace {

std::string Dotted(const char* mangled) {
    // A failed demangle leaves the raw mangled name as input, so a name still comes out.
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string_view in = (status == 0 && d) ? d : mangled;
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == ':' && i + 1 < in.size() && in[i + 1] == ':') {
            out.push_back('.');
            ++i;
        } else {
            out.push_back(in[i]);
        }
    }
    // The view may point into this buffer, so it is freed after the copy; freeing null does
    // nothing.
    std::free(d);
    return out;
}

}  // namespace

std::string FullTypeName(std::type_index type, const Platform::TypeInfo* info) {
    // A null info goes straight to demangling here, while the type_info overload asks the registry
    // first.
    if (info) return info->FullName;
    return Dotted(type.name());
}

std::string FullTypeName(const std::type_info& type) {
    if (const Platform::TypeInfo* info = Platform::FindType(type)) return info->FullName;
    return Dotted(type.name());
}

TypeNamePair::TypeNamePair(const Platform::TypeInfo* type, std::string name) : m_Info(type), m_Name(std::move(name)) {
    if (type) m_Type = type->CppType;
}

std::string TypeNamePair::ToString() const {
    if (!m_Type) throw Platform::Exception("Type is invalid.");
    std::string full = FullTypeName(*m_Type, m_Info);
    if (m_Name.empty()) return full;
    return full + "." + m_Name;
}

}  // namespace Corvane::Runtime
