/*
 * Keeps one process-wide table of registered members per type and answers by-name lookups from it.
 * Registration fills the table through Registry; lookups read a class's own entry through Members
 * and take its bases from the platform type registry, so a base is searched only if it is listed
 * there. The lock covers finding or creating an entry, not the vectors inside it, so registration
 * must be finished before lookups run or MemberInfo pointers are kept.
 */
#include "helpers/reflection.h"

#include <map>

#include "platform/base/type_registry.h"

namespace Corvane::Reflection {

namespace {

struct Store {
    std::mutex lock;
    std::map<std::type_index, TypeMembers> types;  // nodes stay put while registration appends
};

// Built on first use, so registrations running from static initialisers find it ready whatever
// order the source files initialise in.
Store& TheStore() {
    static Store s;
    return s;
}

const TypeMembers* Members(std::type_index t) {
    Store& s = TheStore();
    std::lock_guard g(s.lock);
    auto it = s.types.find(t);
    return it == s.types.end() ? nullptr : &it->second;
}

// Direct bases from the type registry (which is keyed by type_info, so scan it).
std::vector<std::type_index> Bases(std::type_index t) {
    for (const auto& assembly : Platform::AssemblyNames())
        for (const auto* info : Platform::TypesOfAssembly(assembly))
            if (info->CppType == t) return info->BaseTypes;
    return {};
}

// Own members come first, then each base depth first, so a derived member hides a base member of
// the same name and kind. Overloads are not told apart: the first one registered wins, whatever
// its parameters.
const MemberInfo* Find(std::type_index type, std::string_view name, Access access, MemberKind kind, int depth = 0) {
    // Ends the recursion if the base lists form a cycle.
    if (depth > 64) return nullptr;
    if (const TypeMembers* m = Members(type))
        for (const auto& member : m->Members)
            if (member.Kind == kind && member.Visibility == access && member.Name == name) return &member;
    if (access == Access::Private) return nullptr;
    for (auto base : Bases(type))
        if (const MemberInfo* found = Find(base, name, access, kind, depth + 1)) return found;
    return nullptr;
}

// Own attributes precede those of the bases. A base reached by two paths adds its attributes
// twice.
void CollectTypeAttributes(std::type_index type, bool inherit, std::vector<std::shared_ptr<const Attribute>>& out,
                           int depth) {
    if (depth > 64) return;
    if (const TypeMembers* m = Members(type)) out.insert(out.end(), m->TypeAttributes.begin(), m->TypeAttributes.end());
    if (inherit)
        for (auto base : Bases(type)) CollectTypeAttributes(base, true, out, depth + 1);
}

}  // namespace

Platform::Value MemberInfo::GetValue(Platform::Object& obj, const ObjectArray& index) const {
    if (!Get) throw Platform::ArgumentException("Property get method not found.");
    return Get(obj, index);
}

void MemberInfo::SetValue(Platform::Object& obj, const Platform::Value& v, const ObjectArray& index) const {
    // Set stays empty for const fields and for properties registered without a setter.
    if (!Set) throw Platform::ArgumentException("Property set method not found.");
    Set(obj, v, index);
}

Platform::Value MemberInfo::Invoke(Platform::Object& obj, const ObjectArray& args) const {
    if (!Call) throw Platform::ArgumentException("Member is not a method.");
    return Call(obj, args);
}

TypeMembers& Registry(const std::type_info& type) {
    Store& s = TheStore();
    std::lock_guard g(s.lock);
    // The first use creates an empty entry; registering the same type again appends to it.
    return s.types[std::type_index(type)];
}

bool IsInterface(const std::type_info& type) {
    const TypeMembers* m = Members(type);
    return m && m->IsInterface;
}

bool IsSameOrBase(const std::type_info& base, const std::type_info& type) {
    // Breadth-first worklist that grows while it is read, hence the index instead of iterators.
    // With C deriving from B and B from A, asking for A grows it from {C} to {C, B} to {C, B, A}
    // and matches at i = 2. Repeats are not filtered, so the 4096 limit is what ends a cycle.
    std::vector<std::type_index> todo{type};
    for (std::size_t i = 0; i < todo.size() && i < 4096; ++i) {
        if (todo[i] == std::type_index(base)) return true;
        auto more = Bases(todo[i]);
        todo.insert(todo.end(), more.begin(), more.end());
    }
    return false;
}

const MemberInfo* FindField(const std::type_info& type, std::string_view name, Access access) {
    return Find(type, name, access, MemberKind::Field);
}
const MemberInfo* FindProperty(const std::type_info& type, std::string_view name, Access access) {
    return Find(type, name, access, MemberKind::Property);
}
const MemberInfo* FindMethod(const std::type_info& type, std::string_view name, Access access) {
    return Find(type, name, access, MemberKind::Method);
}

std::vector<std::shared_ptr<const Attribute>> TypeAttributes(const std::type_info& type, bool inherit) {
    std::vector<std::shared_ptr<const Attribute>> out;
    CollectTypeAttributes(type, inherit, out, 0);
    return out;
}

std::vector<std::shared_ptr<const Attribute>> MemberAttributes(const MemberInfo& member, bool inherit) {
    std::vector<std::shared_ptr<const Attribute>> out = member.Attributes;
    if (!inherit || member.Visibility == Access::Private) return out;
    // Find can pass over a base that lacks the member and return one from further up; the
    // recursion then goes on from that member's own DeclaringType.
    for (auto base : Bases(member.DeclaringType))
        if (const MemberInfo* m = Find(base, member.Name, member.Visibility, member.Kind)) {
            auto more = MemberAttributes(*m, true);
            out.insert(out.end(), more.begin(), more.end());
        }
    return out;
}

namespace detail {
void ArgumentMismatch(const Platform::Value& v, const std::type_info& to) {
    throw Platform::ArgumentException("Object of type '" + TypeNameOf(v.Type()) + "' cannot be converted to type '" +
                                      TypeNameOf(to) + "'.");
}
void CountMismatch() { throw Platform::ArgumentException("Parameter count mismatch."); }
}  // namespace detail

}  // namespace Corvane::Reflection
