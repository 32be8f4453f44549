// Opt-in reflection over the type registry: a class lists the fields,
// properties and methods that by-name calls may reach, each with an access
// flag and attribute tags. Nothing is reachable that was not registered, and a
// private member only through an explicit private registration.
//
//   static void Player::Reflect(Reflection::Registrar<Player>& r) {
//       r.Field("hp", &Player::hp).Field("secret", &Player::secret, Reflection::Access::Private);
//       r.Method("Heal", &Player::Heal).Property("Level", &Player::Level, &Player::SetLevel);
//   }
//   CORVANE_REFLECT(Player)
//   Value v = Reflection::FindMethod(typeid(*obj), "Heal", Access::Public)->Invoke(*obj, {Value(5)});
//
// Registration runs from static initialisers; lookups are safe from any thread
// once registration is done. Invoking converts arguments with the general
// conversion and throws ArgumentException when one does not fit, and
// ArgumentException("Parameter count mismatch.") for a wrong count.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "helpers/convert.h"
#include "platform/base/errors.h"
#include "platform/base/object.h"
#include "platform/base/value.h"

namespace Corvane {

// Base of attribute tags put on members and types.
class Attribute : public Platform::Object {};
// Markers the game logic puts on members that convert to and from text.
class ToString : public Attribute {};
class FromString : public Attribute {};

namespace Reflection {

enum class Access { Public, Private };
enum class MemberKind { Field, Property, Method, Type };

struct MemberInfo {
    std::string Name;
    MemberKind Kind = MemberKind::Field;
    Access Visibility = Access::Public;
    std::type_index DeclaringType = typeid(void);
    std::vector<std::shared_ptr<const Attribute>> Attributes;
    // Value type of a field or property, return type of a method.
    const std::type_info* ValueType = &typeid(void);
    // Fields and properties: read and write (write empty when read only).
    std::function<Platform::Value(Platform::Object&, const ObjectArray& index)> Get;
    std::function<void(Platform::Object&, const Platform::Value&, const ObjectArray& index)> Set;
    // Methods.
    std::size_t ParameterCount = 0;
    std::function<Platform::Value(Platform::Object&, const ObjectArray& args)> Call;

    Platform::Value GetValue(Platform::Object& obj, const ObjectArray& index = {}) const;
    void SetValue(Platform::Object& obj, const Platform::Value& v, const ObjectArray& index = {}) const;
    Platform::Value Invoke(Platform::Object& obj, const ObjectArray& args) const;
};

// The members registered for one class (own members only).
struct TypeMembers {
    std::type_index Type = typeid(void);
    std::vector<MemberInfo> Members;
    std::vector<std::shared_ptr<const Attribute>> TypeAttributes;
    bool IsInterface = false;
};

// Lookups. Public lookups also search registered base classes; private ones
// only the class itself (a private member belongs to its declaring class).
const MemberInfo* FindField(const std::type_info& type, std::string_view name, Access access);
const MemberInfo* FindProperty(const std::type_info& type, std::string_view name, Access access);
const MemberInfo* FindMethod(const std::type_info& type, std::string_view name, Access access);
// Attributes of a type itself; with `inherit`, those of its bases too.
std::vector<std::shared_ptr<const Attribute>> TypeAttributes(const std::type_info& type, bool inherit);
// Attributes of a member; with `inherit`, those of the same-named member of the bases too.
std::vector<std::shared_ptr<const Attribute>> MemberAttributes(const MemberInfo& member, bool inherit);

TypeMembers& Registry(const std::type_info& type);
bool IsInterface(const std::type_info& type);
// Whether `base` is `type` or one of its registered bases, transitively.
bool IsSameOrBase(const std::type_info& base, const std::type_info& type);

namespace detail {
[[noreturn]] void ArgumentMismatch(const Platform::Value& v, const std::type_info& to);
[[noreturn]] void CountMismatch();

template <class T>
std::decay_t<T> Arg(const Platform::Value& v) {
    using D = std::decay_t<T>;
    if (const D* p = v.As<D>()) return *p;
    if constexpr (::Corvane::detail::kConvertible<D>) {
        try {
            return Convert::ChangeType<D>(v);
        } catch (const Platform::Exception&) {
            ArgumentMismatch(v, typeid(D));
        }
    } else if constexpr (std::is_same_v<D, Platform::Value>) {
        return v;
    } else {
        ArgumentMismatch(v, typeid(D));
    }
}

template <class R>
Platform::Value Wrap(R&& r) {
    if constexpr (std::is_same_v<std::decay_t<R>, Platform::Value>) return std::forward<R>(r);
    else return Platform::Value(std::forward<R>(r));
}
}  // namespace detail

// Builder used by CORVANE_REFLECT.
template <class C>
class Registrar {
public:
    Registrar() : m_members(Registry(typeid(C))) { m_members.Type = typeid(C); }

    template <class F>
    Registrar& Field(std::string name, F C::*field, Access access = Access::Public,
                     std::vector<std::shared_ptr<const Attribute>> attributes = {}) {
        MemberInfo m = Base(std::move(name), MemberKind::Field, access, std::move(attributes));
        m.ValueType = &typeid(F);
        m.Get = [field](Platform::Object& o, const ObjectArray&) { return Platform::Value(Self(o).*field); };
        if constexpr (!std::is_const_v<F>)
            m.Set = [field](Platform::Object& o, const Platform::Value& v, const ObjectArray&) {
                Self(o).*field = detail::Arg<F>(v);
            };
        m_members.Members.push_back(std::move(m));
        return *this;
    }

    // A property read through a const getter and written through a setter (may be null).
    template <class G, class S = std::nullptr_t>
    Registrar& Property(std::string name, G getter, S setter = nullptr, Access access = Access::Public,
                        std::vector<std::shared_ptr<const Attribute>> attributes = {}) {
        MemberInfo m = Base(std::move(name), MemberKind::Property, access, std::move(attributes));
        using R = std::decay_t<decltype((std::declval<C&>().*getter)())>;
        m.ValueType = &typeid(R);
        m.Get = [getter](Platform::Object& o, const ObjectArray&) { return detail::Wrap((Self(o).*getter)()); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
            m.Set = [setter](Platform::Object& o, const Platform::Value& v, const ObjectArray&) {
                (Self(o).*setter)(detail::Arg<R>(v));
            };
        m_members.Members.push_back(std::move(m));
        return *this;
    }

    template <class R, class... A>
    Registrar& Method(std::string name, R (C::*method)(A...), Access access = Access::Public,
                      std::vector<std::shared_ptr<const Attribute>> attributes = {}) {
        return AddMethod<R, A...>(std::move(name), access, std::move(attributes),
                                  [method](C& c, auto&&... a) -> R { return (c.*method)(std::forward<decltype(a)>(a)...); });
    }
    template <class R, class... A>
    Registrar& Method(std::string name, R (C::*method)(A...) const, Access access = Access::Public,
                      std::vector<std::shared_ptr<const Attribute>> attributes = {}) {
        return AddMethod<R, A...>(std::move(name), access, std::move(attributes),
                                  [method](C& c, auto&&... a) -> R { return (c.*method)(std::forward<decltype(a)>(a)...); });
    }

    // Marks the class as an interface.
    Registrar& Interface() {
        m_members.IsInterface = true;
        return *this;
    }

    Registrar& TypeAttribute(std::shared_ptr<const Attribute> a) {
        m_members.TypeAttributes.push_back(std::move(a));
        return *this;
    }

private:
    static C& Self(Platform::Object& o) {
        if (auto* c = dynamic_cast<C*>(&o)) return *c;
        throw Platform::ArgumentException("Object does not match target type.");
    }
    MemberInfo Base(std::string name, MemberKind kind, Access access,
                    std::vector<std::shared_ptr<const Attribute>> attributes) {
        MemberInfo m;
        m.Name = std::move(name);
        m.Kind = kind;
        m.Visibility = access;
        m.DeclaringType = typeid(C);
        m.Attributes = std::move(attributes);
        return m;
    }
    template <class R, class... A, class F>
    Registrar& AddMethod(std::string name, Access access, std::vector<std::shared_ptr<const Attribute>> attributes,
                         F call) {
        MemberInfo m = Base(std::move(name), MemberKind::Method, access, std::move(attributes));
        m.ValueType = &typeid(R);
        m.ParameterCount = sizeof...(A);
        m.Call = [call](Platform::Object& o, const ObjectArray& args) -> Platform::Value {
            if (args.size() != sizeof...(A)) detail::CountMismatch();
            return Invoke<R, A...>(call, Self(o), args, std::index_sequence_for<A...>());
        };
        m_members.Members.push_back(std::move(m));
        return *this;
    }
    template <class R, class... A, class F, std::size_t... I>
    static Platform::Value Invoke(const F& call, C& c, const ObjectArray& args, std::index_sequence<I...>) {
        std::tuple<std::decay_t<A>...> converted{detail::Arg<A>(args[I])...};
        if constexpr (std::is_void_v<R>) {
            call(c, std::get<I>(converted)...);
            return {};
        } else {
            return detail::Wrap(call(c, std::get<I>(converted)...));
        }
    }
    TypeMembers& m_members;
};

}  // namespace Reflection
}  // namespace Corvane

#define CORVANE_REFLECT_CAT2(a, b) a##b
#define CORVANE_REFLECT_CAT(a, b) CORVANE_REFLECT_CAT2(a, b)
// Registers the reflected members of Class by calling its
// `static void Reflect(Corvane::Reflection::Registrar<Class>& r)` once at start-up
// (a member function, so that private members can be named).
#define CORVANE_REFLECT(Class)                                                       \
    static const bool CORVANE_REFLECT_CAT(corvane_reflect_reg_, __LINE__) = [] {     \
        ::Corvane::Reflection::Registrar<Class> r;                                   \
        Class::Reflect(r);                                                           \
        return true;                                                                 \
    }();
