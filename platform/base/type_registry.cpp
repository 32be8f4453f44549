/*
 * Maps C++ types and dotted full names to TypeInfo records, and answers lookups, base-class tests
 * and instance creation from them. Registration puts each record in one store with two indexes
 * over it, by std::type_index and by full name, under a single mutex. Lookups return pointers to
 * the stored records, whose addresses stay fixed even when a type is registered again. Base types
 * are kept as type indexes and resolved only when a test walks them, so a base may be registered
 * after its derived types.
 */
#include "platform/base/type_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/base/errors.h"

namespace Corvane::Platform {
namespace {

struct Registry {
    std::mutex lock;
    std::deque<TypeInfo> records;  // stable addresses; never shrinks
    std::unordered_map<std::type_index, TypeInfo*> byCpp;
    // A multimap, since types of different assemblies may share a full name; std::less<> allows
    // searching by string_view without building a string.
    std::multimap<std::string, TypeInfo*, std::less<>> byName;
};

// Built on first use, so registrations made during static initialisation find it ready.
Registry& TheRegistry() {
    static Registry r;
    return r;
}

std::string LastComponent(std::string_view s, std::string_view sep) {
    auto pos = s.rfind(sep);
    return std::string(pos == std::string_view::npos ? s : s.substr(pos + sep.size()));
}

// Takes the registry lock itself, and std::mutex is not recursive, so it must not be called with
// that lock held.
const TypeInfo* FindByIndex(std::type_index t) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.byCpp.find(t);
    return it == r.byCpp.end() ? nullptr : it->second;
}

}  // namespace

const TypeInfo* RegisterType(TypeInfo info) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    // Only empty fields are derived: "Game.Ui.Panel" gives Name "Panel" and Namespace "Game.Ui",
    // while a name without a dot leaves Namespace empty.
    if (info.Name.empty()) info.Name = LastComponent(info.FullName, ".");
    if (info.Namespace.empty()) {
        auto pos = info.FullName.rfind('.');
        if (pos != std::string::npos) info.Namespace = info.FullName.substr(0, pos);
    }
    auto it = r.byCpp.find(info.CppType);
    if (it != r.byCpp.end()) {
        TypeInfo* existing = it->second;
        // The old name must be unlinked before the record is overwritten, while FullName still
        // holds it. Only the entry for this record goes; others of the same name stay.
        for (auto n = r.byName.lower_bound(existing->FullName); n != r.byName.end() && n->first == existing->FullName; ++n) {
            if (n->second == existing) {
                r.byName.erase(n);
                break;
            }
        }
        *existing = std::move(info);
        r.byName.emplace(existing->FullName, existing);
        return existing;
    }
    r.records.push_back(std::move(info));
    TypeInfo* rec = &r.records.back();
    r.byCpp.emplace(rec->CppType, rec);
    r.byName.emplace(rec->FullName, rec);
    return rec;
}

namespace detail {
const TypeInfo* RegisterTypeFor(const std::type_info& t, std::string_view fullName, const char* assembly,
                                std::vector<std::type_index> bases, bool isAbstract,
                                std::function<std::shared_ptr<Object>()> factory, void (*throwPointer)()) {
    TypeInfo info;
    info.ThrowPointer = throwPointer;
    info.FullName = std::string(fullName);
    info.AssemblyName = assembly;
    info.CppType = std::type_index(t);
    info.BaseTypes = std::move(bases);
    info.IsAbstract = isAbstract;
    info.Factory = std::move(factory);
    return RegisterType(std::move(info));
}

bool DerivesFromCached(const TypeInfo* type, std::type_index to, bool (*probe)(void (*)())) {
    if (!type->ThrowPointer) {
        // IsAssignableFrom compares CppType, so a temporary record is enough and the target need
        // not be registered.
        TypeInfo target;
        target.CppType = to;
        return IsAssignableFrom(&target, type);
    }
    static std::mutex lock;
    static std::map<std::pair<std::type_index, std::type_index>, bool> answers;
    const std::pair<std::type_index, std::type_index> key{type->CppType, to};
    {
        std::lock_guard<std::mutex> g(lock);
        if (auto it = answers.find(key); it != answers.end()) return it->second;
    }
    // Probing happens outside the lock, so two threads may both probe a pair; emplace keeps the
    // first stored answer.
    const bool derives = probe(type->ThrowPointer);
    std::lock_guard<std::mutex> g(lock);
    answers.emplace(key, derives);
    return derives;
}
}  // namespace detail

const TypeInfo* FindType(std::string_view fullName) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    // With several types of this name, which one is found is unspecified; the overload with an
    // assembly name tells them apart.
    auto it = r.byName.find(fullName);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* FindType(std::string_view fullName, std::string_view assemblyName) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    for (auto it = r.byName.lower_bound(fullName); it != r.byName.end() && it->first == fullName; ++it) {
        if (it->second->AssemblyName == assemblyName) return it->second;
    }
    return nullptr;
}

const TypeInfo* FindType(const std::type_info& cppType) { return FindByIndex(std::type_index(cppType)); }

std::vector<const TypeInfo*> TypesOfAssembly(std::string_view assemblyName) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    std::vector<const TypeInfo*> out;
    for (auto& rec : r.records)
        if (rec.AssemblyName == assemblyName) out.push_back(&rec);
    return out;
}

std::vector<std::string> AssemblyNames() {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    std::vector<std::string> out;
    for (auto& rec : r.records) {
        bool seen = false;
        for (auto& n : out) seen = seen || n == rec.AssemblyName;
        if (!seen) out.push_back(rec.AssemblyName);
    }
    return out;
}

// Walks the bases depth first without holding the lock, as FindByIndex takes it on each step. A
// listed base matches even if unregistered, but the walk cannot go beyond it: if C lists B, B
// would list A and B is unregistered, C to B is true and C to A false.
bool IsAssignableFrom(const TypeInfo* to, const TypeInfo* from) {
    if (!to || !from) return false;
    std::vector<const TypeInfo*> stack{from};
    // Base chains are short; a visited bound keeps a bad registration from looping.
    for (int guard = 0; !stack.empty() && guard < 4096; ++guard) {
        const TypeInfo* t = stack.back();
        stack.pop_back();
        if (t == to || t->CppType == to->CppType) return true;
        for (auto& b : t->BaseTypes) {
            if (b == to->CppType) return true;
            if (const TypeInfo* bt = FindByIndex(b)) stack.push_back(bt);
        }
    }
    return false;
}

std::shared_ptr<Object> CreateInstance(const TypeInfo* type) {
    if (!type) throw ArgumentNullException("Value cannot be null.", "type");
    // Tested before the factory, so an abstract type without one is reported as abstract.
    if (type->IsAbstract) throw InvalidOperationException("Cannot create an abstract class.");
    if (!type->Factory) throw NotSupportedException("No parameterless constructor defined for this object.");
    return type->Factory();
}

std::string DemangledTypeName(const std::type_info& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : t.name();
    // The demangler allocates its result with malloc, so it is freed here after the copy; on
    // failure d is null and free does nothing.
    std::free(d);
    return out;
}

std::string ShortTypeName(const std::type_info& t) {
    if (const TypeInfo* info = FindType(t)) return info->Name;
    std::string full = DemangledTypeName(t);
    // Cut template arguments, then the namespace.
    auto lt = full.find('<');
    // Arguments must go first: "ns::Box<ns::Item>" becomes "ns::Box" and then "Box", whereas
    // cutting at the last "::" first would leave "Item>".
    std::string head = lt == std::string::npos ? full : full.substr(0, lt);
    return LastComponent(head, "::");
}

// Object is polymorphic, so typeid(*this) gives the runtime class; inside a constructor or
// destructor it gives the class whose body is running.
const TypeInfo* Object::GetType() const { return FindType(typeid(*this)); }

}  // namespace Corvane::Platform
