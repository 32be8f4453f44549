// Module "sproto.core": zero-packing and the wire protocol's message types,
// by name, for scripts. Its functions run behind the host trampoline: errors
// are C++ exceptions until the trampoline turns them into Lua errors.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lua/luacore/lua_base.h"
#include "lua/luacore/luacore_internal.h"
#include "net/sproto_pack.h"
#include "net/sproto_stream.h"
#include "net/sproto_type.h"

namespace {

using Sproto::SprotoTypeBase;

// One field of a message seen through the base class. isString says which pair of accessors is
// filled: getText and setText, or getInt and setInt. The other pair is empty, and calling an empty
// std::function throws, so callers test isString first.
struct Field {
    const char* name;
    bool isString;
    // Reads the field (text or integer) from the message, or sets it.
    std::function<bool(const SprotoTypeBase&)> has;
    std::function<std::string(const SprotoTypeBase&)> getText;
    std::function<std::int64_t(const SprotoTypeBase&)> getInt;
    std::function<void(SprotoTypeBase&, const std::string&)> setText;
    std::function<void(SprotoTypeBase&, std::int64_t)> setInt;
};

// The accessors in fields cast to the class that make creates, so both must be built for the same
// message class.
struct MessageType {
    const char* name;
    std::function<std::unique_ptr<SprotoTypeBase>()> make;
    std::vector<Field> fields;
};

// Wraps member functions of M as accessors on the base type. The static_cast is unchecked: the
// Field may be used only with a message whose real type is M, which holds when the message comes
// from the same MessageType's make.
template <class M>
Field TextField(const char* name, bool (M::*has)() const, const std::string& (M::*get)() const,
                void (M::*set)(std::string)) {
    return {name,
            true,
            [has](const SprotoTypeBase& m) { return (static_cast<const M&>(m).*has)(); },
            [get](const SprotoTypeBase& m) { return (static_cast<const M&>(m).*get)(); },
            {},
            [set](SprotoTypeBase& m, const std::string& v) { (static_cast<M&>(m).*set)(v); },
            {}};
}
template <class M>
Field IntField(const char* name, bool (M::*has)() const, std::int64_t (M::*get)() const,
               void (M::*set)(std::int64_t)) {
    return {name,
            false,
            [has](const SprotoTypeBase& m) { return (static_cast<const M&>(m).*has)(); },
            {},
            [get](const SprotoTypeBase& m) { return (static_cast<const M&>(m).*get)(); },
            {},
            [set](SprotoTypeBase& m, std::int64_t v) { (static_cast<M&>(m).*set)(v); }};
}
template <class M>
std::function<std::unique_ptr<SprotoTypeBase>()> Maker() {
    return [] { return std::make_unique<M>(); };
}

// Built once, on the first call, and not changed afterwards, so the references FindType returns
// stay valid. A new message needs only an entry here: encode, decode and types all work from this
// table. The field names are the keys scripts use in their Lua tables.
const std::vector<MessageType>& Types() {
    using namespace SprotoType;
    static const std::vector<MessageType> types = {
        {"Package",
         Maker<Package>(),
         {IntField("type", &Package::HasType, &Package::type, &Package::SetType),
          IntField("session", &Package::HasSession, &Package::session, &Package::SetSession)}},
        {"C2S_heartBeat.request", Maker<C2S_heartBeat::request>(), {}},
        {"C2S_heartBeat.response",
         Maker<C2S_heartBeat::response>(),
         {TextField("time", &C2S_heartBeat::response::HasTime, &C2S_heartBeat::response::time,
                    &C2S_heartBeat::response::SetTime)}},
        {"C2S_versionInfo.request",
         Maker<C2S_versionInfo::request>(),
         {TextField("openId", &C2S_versionInfo::request::HasOpenId, &C2S_versionInfo::request::openId,
                    &C2S_versionInfo::request::SetOpenId),
          TextField("channelName", &C2S_versionInfo::request::HasChannelName, &C2S_versionInfo::request::channelName,
                    &C2S_versionInfo::request::SetChannelName),
          TextField("gameVersion", &C2S_versionInfo::request::HasGameVersion, &C2S_versionInfo::request::gameVersion,
                    &C2S_versionInfo::request::SetGameVersion)}},
        {"S2C_versionInfo.request", Maker<S2C_versionInfo::request>(), {}},
        {"S2C_versionInfo.response",
         Maker<S2C_versionInfo::response>(),
         {TextField("gameVersion", &S2C_versionInfo::response::HasGameVersion,
                    &S2C_versionInfo::response::gameVersion, &S2C_versionInfo::response::SetGameVersion),
          TextField("resVersion", &S2C_versionInfo::response::HasResVersion, &S2C_versionInfo::response::resVersion,
                    &S2C_versionInfo::response::SetResVersion),
          TextField("updateUrl", &S2C_versionInfo::response::HasUpdateUrl, &S2C_versionInfo::response::updateUrl,
                    &S2C_versionInfo::response::SetUpdateUrl),
          IntField("versionNotice", &S2C_versionInfo::response::HasVersionNotice,
                   &S2C_versionInfo::response::versionNotice, &S2C_versionInfo::response::SetVersionNotice),
          TextField("appStoreUrl", &S2C_versionInfo::response::HasAppStoreUrl,
                    &S2C_versionInfo::response::appStoreUrl, &S2C_versionInfo::response::SetAppStoreUrl)}},
    };
    return types;
}

const MessageType& FindType(lua_State* L, int index) {
    std::size_t n = 0;
    // The type test comes first because lua_tolstring would also accept a number and convert it in
    // place.
    const char* name = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &n) : nullptr;
    if (!name) throw std::invalid_argument("bad argument #1 (message type name expected)");
    // The name is compared with its full length, so a string with an embedded zero byte does not
    // match its prefix.
    for (const MessageType& t : Types())
        if (std::string_view(t.name) == std::string_view(name, n)) return t;
    throw std::invalid_argument("unknown message type '" + std::string(name, n) + "'");
}

// Copies the string, so the bytes no longer depend on the Lua stack. Numbers are refused rather
// than converted to text.
std::vector<std::uint8_t> Bytes(lua_State* L, int index, const char* what) {
    if (lua_type(L, index) != LUA_TSTRING) throw std::invalid_argument(std::string("bad argument (") + what + " expected)");
    std::size_t n = 0;
    const auto* s = reinterpret_cast<const std::uint8_t*>(lua_tolstring(L, index, &n));
    return {s, s + n};
}

void PushBytes(lua_State* L, const std::uint8_t* data, std::size_t n) {
    lua_pushlstring(L, reinterpret_cast<const char*>(data), n);
}

int Pack(lua_State* L) {
    std::vector<std::uint8_t> in = Bytes(L, 1, "string");
    // Sized before the call: the input, one byte for each full group of 8, and 16 spare. For 64
    // bytes that is 64 + 8 + 16 = 88; only the n bytes reported by pack are pushed.
    std::vector<std::uint8_t> out(in.size() + in.size() / 8 + 16);
    Sproto::SprotoPack packer;
    int n = packer.pack(in, out, static_cast<int>(in.size()));
    PushBytes(L, out.data(), static_cast<std::size_t>(n));
    return 1;
}

int Unpack(lua_State* L) {
    std::vector<std::uint8_t> in = Bytes(L, 1, "string");
    // In zero-packing a single zero tag byte stands for eight zero bytes, so the output can be
    // eight times the input. For 10 bytes the buffer has 8 * 11 = 88.
    std::vector<std::uint8_t> out(8 * (in.size() + 1));
    Sproto::SprotoPack packer;
    int n = packer.unpack(in, out, static_cast<int>(in.size()));
    PushBytes(L, out.data(), static_cast<std::size_t>(n));
    return 1;
}

// encode(typename, table): the message's bytes; fields come from the
// table's own entries (no metamethods).
int Encode(lua_State* L) {
    const MessageType& type = FindType(L, 1);
    if (lua_type(L, 2) != LUA_TTABLE) throw std::invalid_argument("bad argument #2 (table expected)");
    std::unique_ptr<SprotoTypeBase> msg = type.make();
    for (const Field& f : type.fields) {
        // lua_rawget replaces the name with the table's value, so one slot is taken per round and
        // must be popped on both paths.
        lua_pushstring(L, f.name);
        int t = lua_rawget(L, 2);
        // A missing key leaves the field unset in the message. Table keys that the type does not
        // list are not looked at, so they pass without an error.
        if (t == LUA_TNIL) {
            lua_settop(L, -2);
            continue;
        }
        if (f.isString) {
            // Types are checked strictly: the number 5 is not accepted for a text field.
            if (t != LUA_TSTRING) throw std::invalid_argument(std::string("field '") + f.name + "' must be a string");
            std::size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            f.setText(*msg, std::string(s, n));
        } else {
            // Only the integer subtype passes; 3.0 and "3" are refused.
            if (!lua_isinteger(L, -1)) throw std::invalid_argument(std::string("field '") + f.name + "' must be an integer");
            f.setInt(*msg, lua_tointegerx(L, -1, nullptr));
        }
        lua_settop(L, -2);
    }
    Sproto::SprotoStream stream;
    int n = msg->encode(stream);
    PushBytes(L, stream.Buffer(), static_cast<std::size_t>(n));
    return 1;
}

// decode(typename, bytes): a table of the present fields.
int Decode(lua_State* L) {
    const MessageType& type = FindType(L, 1);
    std::vector<std::uint8_t> bytes = Bytes(L, 2, "string");
    std::unique_ptr<SprotoTypeBase> msg = type.make();
    msg->init(bytes);
    lua_createtable(L, 0, static_cast<int>(type.fields.size()));
    for (const Field& f : type.fields) {
        // An absent field gets no key, so the script reads nil and can tell it from 0 or an empty
        // string.
        if (!f.has(*msg)) continue;
        if (f.isString) {
            std::string v = f.getText(*msg);
            lua_pushlstring(L, v.data(), v.size());
        } else {
            lua_pushinteger(L, f.getInt(*msg));
        }
        lua_setfield(L, -2, f.name);
    }
    return 1;
}

int TypeNames(lua_State* L) {
    lua_createtable(L, static_cast<int>(Types().size()), 0);
    int i = 1;
    for (const MessageType& t : Types()) {
        lua_pushstring(L, t.name);
        // lua_rawseti pops the name; i starts at 1 to make a Lua sequence in the order of Types().
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

}  // namespace

int LuaBase::Lua::luaopen_sproto_core(lua_State* L) {
    struct Entry {
        const char* name;
        LuaBase::LuaHostFunction fn;
    };
    static const Entry entries[] = {
        {"pack", Pack}, {"unpack", Unpack}, {"encode", Encode}, {"decode", Decode}, {"types", TypeNames},
    };
    lua_createtable(L, 0, static_cast<int>(std::size(entries)));
    for (const Entry& e : entries) {
        // The functions are pushed through luacore_pushhostfunction rather than as plain C
        // functions, since they report errors by throwing.
        luacore_pushhostfunction(L, e.fn, 0);
        lua_setfield(L, -2, e.name);
    }
    return 1;
}
