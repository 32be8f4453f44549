// corvane_lua_probe: JSON requests in, one per line, JSON answers out, for the
// script bridge, its modules, the build settings and the script-facing logger.
//
//   echo '{"lua": "return require(\"fixedpoint\").new(3) / 4"}' | corvane_lua_probe
//   echo '{"call": "Lua.luacore_pack_int32_t", "args": [8, 0, 16909060]}' | corvane_lua_probe
//   corvane_lua_probe --log-folder /tmp/logs < requests.jsonl
//
// Answers: {"result": ...} or {"error": {"type": "...", "message": "..."}},
// with the request's "id" copied when it has one. The calls are listed in
// lua/docs/REFERENCE.md.
#include <nlohmann/json.hpp>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "logging/log_util.h"
#include "lua/luacore/lua_base.h"
#include "platform/app/application.h"
#include "platform/base/errors.h"
#include "platform/console/console.h"
#include "resources/app_config.h"

namespace {

using Json = nlohmann::ordered_json;
using LuaBase::Lua;
namespace P = Corvane::Platform;

// An error whose type and message go straight into the answer. It does not derive from
// std::exception, so main needs the separate catch for it.
struct ProbeError {
    std::string type, message;
};

// For requests that are malformed: the throw unwinds to main, which turns it into the error answer
// for this one line and goes on with the next.
[[noreturn]] void Bad(const std::string& message) { throw ProbeError{"ArgumentException", message}; }

// Positions count from 0, in the messages too: with "args": [8, 0], asking for index 2 reports
// that argument 2 is missing. An args value that is not an array gives the same message. The
// reference points into the request, so it is good only while that lives.
const Json& Arg(const Json& args, std::size_t i) {
    if (!args.is_array() || i >= args.size()) Bad("argument " + std::to_string(i) + " is missing");
    return args[i];
}
// Takes integers as well as fractions. A double is exact for integers only up to 2^53, so 64-bit
// values go through Int instead.
double Num(const Json& args, std::size_t i) {
    const Json& a = Arg(args, i);
    if (!a.is_number()) Bad("argument " + std::to_string(i) + " must be a number");
    return a.get<double>();
}
// The check looks at how the number was written: 2 passes, 2.0 is refused. An unsigned value above
// the signed range passes and is converted to the signed value with the same bits, so
// 18446744073709551615 arrives as -1.
std::int64_t Int(const Json& args, std::size_t i) {
    const Json& a = Arg(args, i);
    if (!a.is_number_integer()) Bad("argument " + std::to_string(i) + " must be an integer");
    return a.get<std::int64_t>();
}
std::string Text(const Json& args, std::size_t i) {
    const Json& a = Arg(args, i);
    if (!a.is_string()) Bad("argument " + std::to_string(i) + " must be a text");
    return a.get<std::string>();
}

// A Lua value as JSON: tables with keys 1..n as arrays, others as objects,
// everything else by its text.
Json ToJson(lua_State* L, int index, int depth = 0) {
    // The pushes below would shift what a negative index refers to, so it is made absolute first.
    index = lua_absindex(L, index);
    switch (lua_type(L, index)) {
        case LUA_TNIL: return nullptr;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER:
            // Integers and floats stay apart in the answer: 3 is written as 3, and 3.0 as 3.0.
            if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointegerx(L, index, nullptr));
            return lua_tonumberx(L, index, nullptr);
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            // Built with the length, so zero bytes inside a Lua string are kept.
            return std::string(s, n);
        }
        case LUA_TTABLE: {
            // The outermost value has depth 0, so 32 levels of nesting below it are still
            // converted. The limit also ends the walk through a table that contains itself.
            if (depth > 32) return "(nested too deep)";
            lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
            // The raw length decides the shape. With n above 0 only the keys 1 to n are read, so
            // named keys beside a list do not appear; an empty table becomes {}.
            Json out = n > 0 ? Json::array() : Json::object();
            if (n > 0) {
                for (lua_Integer i = 1; i <= n; ++i) {
                    lua_rawgeti(L, index, i);
                    out.push_back(ToJson(L, -1, depth + 1));
                    // Setting the top to -2 removes one value, here the element just converted, so
                    // the stack does not grow with the table.
                    lua_settop(L, -2);
                }
                return out;
            }
            lua_pushnil(L);
            while (lua_next(L, index)) {
                // lua_next needs its key unchanged for the next step, so the text is made from a
                // copy. The stack is then key, value, copy, text, and setting the top to -3 leaves
                // the value on top.
                lua_pushvalue(L, -2);
                std::string key = luaL_tolstring(L, -1, nullptr);
                lua_settop(L, -3);
                // Keys are joined by their text: the number 5 and the string "5" share one member,
                // and the one visited later wins.
                out[key] = ToJson(L, -1, depth + 1);
                // Drops the value but keeps the key, from which lua_next continues.
                lua_settop(L, -2);
            }
            return out;
        }
        default: {
            // luaL_tolstring pushes the text it makes, so it is copied into a std::string before
            // the pop.
            std::string text = luaL_tolstring(L, index, nullptr);
            lua_settop(L, -2);
            return text;
        }
    }
}

// Leaves exactly one new value on the stack for any input. The recursive branches rely on this:
// after the inner call the element is at -1 and its table at -2.
void PushJson(lua_State* L, const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: lua_pushnil(L); break;
        case Json::value_t::boolean: lua_pushboolean(L, j.get<bool>()); break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: lua_pushinteger(L, j.get<std::int64_t>()); break;
        case Json::value_t::number_float: lua_pushnumber(L, j.get<double>()); break;
        case Json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case Json::value_t::array: {
            lua_createtable(L, static_cast<int>(j.size()), 0);
            lua_Integer i = 1;
            for (const Json& item : j) {
                PushJson(L, item);
                // JSON positions start at 0 and Lua's at 1, so the first item gets key 1. A null
                // item stores nil, which leaves a hole in the table.
                lua_rawseti(L, -2, i++);
            }
            break;
        }
        default: {
            lua_createtable(L, 0, static_cast<int>(j.size()));
            // A null member sets its field to nil, so the key is simply absent from the Lua table.
            for (const auto& [k, v] : j.items()) {
                PushJson(L, v);
                lua_setfield(L, -2, k.c_str());
            }
        }
    }
}

// Holds one Lua state for the whole run and a table of named calls. Handle sends a request either
// to RunChunk or to the function registered under its name. Globals set by a chunk without an
// "env" are still there for later requests. Failures leave as exceptions, which main turns into
// answers.
class Probe {
public:
    Probe() {
        L = Lua::luaL_newstate();
        Lua::luaL_openlibs(L);
        Lua::luaopen_luacore(L);
        // The loaded chunk returns a function that copies its arguments into plain tables. It
        // walks them with next, so a __pairs metamethod is not used, and turns other values into
        // text with tostring. The field n keeps the argument count, because the length of a table
        // with nil in it is not reliable.
        static const char kPlain[] = R"lua(
local function plain(v, depth)
  local t = type(v)
  if t == "nil" or t == "boolean" or t == "number" or t == "string" then return v end
  if t ~= "table" or depth > 32 then return tostring(v) end
  local out = {}
  for k, x in next, v do
    local key = type(k) == "number" and k or tostring(k)
    out[key] = plain(x, depth + 1)
  end
  return out
end
return function(...)
  local n, out = select("#", ...), {}
  for i = 1, n do out[i] = plain((select(i, ...)), 0) end
  out.n = n
  return out
end)lua";
        // The size leaves out the terminating zero of the array, and "t" accepts source text only.
        luaL_loadbufferx(L, kPlain, sizeof kPlain - 1, "=plain", "t");
        // Running the chunk leaves the inner function on the stack. luaL_ref pops it and keeps it
        // in the registry, so it survives the stack clearing done by the calls.
        lua_call(L, 0, 1);
        m_plainRef = luaL_ref(L, LUA_REGISTRYINDEX);
        Register();
    }
    ~Probe() { Lua::lua_close(L); }

    // "lua" wins when a request has both. The request is const, where indexing a key that does not
    // exist is not allowed, so contains is asked before each access.
    Json Handle(const Json& request) {
        if (request.contains("lua")) return RunChunk(request);
        if (!request.contains("call") || !request["call"].is_string()) Bad("a request needs \"call\" or \"lua\"");
        const std::string name = request["call"].get<std::string>();
        auto it = m_calls.find(name);
        if (it == m_calls.end()) Bad("unknown call " + name);
        // Without "args" the function gets an empty array: calls without parameters work, and the
        // others report that argument 0 is missing.
        return it->second(request.contains("args") ? request["args"] : Json::array());
    }

private:
    Json RunChunk(const Json& request) {
        if (!request["lua"].is_string()) Bad("\"lua\" must be a text");
        const std::string code = request["lua"].get<std::string>();
        // Everything this method pushes lies above base, and each way out after the load sets the
        // top back to it, so a failing chunk leaves nothing behind for the next request.
        int base = lua_gettop(L);
        int errfunc = Lua::load_error_func(L, Lua::get_error_func_ref(L));
        int status = Lua::luacoreL_loadbuffer(L, reinterpret_cast<const std::uint8_t*>(code.data()),
                                              static_cast<std::int32_t>(code.size()), "=request");
        if (status == LUA_OK && request.contains("env")) {
            // A private environment over the globals: what the chunk sets stays in it.
            PushJson(L, request["env"]);
            // An array passes too, as it also becomes a table. The stack is restored before Bad,
            // since the throw skips the rest of the method.
            if (!lua_istable(L, -1)) {
                lua_settop(L, base);
                Bad("\"env\" must be an object");
            }
            // The stack is now chunk, environment, metatable. With the globals as __index, reads
            // of unknown names fall through to them, while assignments land in the environment, a
            // new table for each request. lua_setmetatable takes the metatable off, so the chunk
            // is at -2 for lua_setfenv.
            lua_createtable(L, 0, 1);
            lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
            lua_setfield(L, -2, "__index");
            lua_setmetatable(L, -2);
            Lua::lua_setfenv(L, -2);
        }
        if (status == LUA_OK) status = lua_pcall(L, 0, LUA_MULTRET, errfunc);
        if (status != LUA_OK) {
            // lua_tolstring gives null for an error value that is neither string nor number. The
            // text is copied before the stack is cut, because the pointer is good only while the
            // value stays there.
            std::string message = lua_tolstring(L, -1, nullptr) ? lua_tolstring(L, -1, nullptr) : "(no message)";
            lua_settop(L, base);
            throw ProbeError{"LuaError", message};
        }
        // Results become plain values in Lua first, under protection: a
        // raising __tostring is an error answer, never an unwind through here.
        int nresults = lua_gettop(L) - errfunc;
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_plainRef);
        // Moves the converter from the top to below the results, so error function, r1, r2, f
        // becomes error function, f, r1, r2, the order lua_pcall needs.
        lua_rotate(L, errfunc + 1, 1);
        if (lua_pcall(L, nresults, 1, errfunc) != LUA_OK) {
            std::string message = lua_tolstring(L, -1, nullptr) ? lua_tolstring(L, -1, nullptr) : "(no message)";
            lua_settop(L, base);
            throw ProbeError{"LuaError", message};
        }
        Json results = Json::array();
        lua_pushliteral(L, "n");
        lua_rawget(L, -2);
        // The count comes from the field n, so nil results are kept: "return 1, nil" answers [1,
        // null].
        lua_Integer n = lua_tointegerx(L, -1, nullptr);
        lua_settop(L, -2);
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            results.push_back(ToJson(L, -1));
            lua_settop(L, -2);
        }
        lua_settop(L, base);
        // A single result stands alone, none gives [] and several give an array. As a result,
        // "return {1, 2}" and "return 1, 2" have the same answer.
        return results.size() == 1 ? results[0] : results;
    }

    template <class F>
    void Add(const std::string& name, F f) {
        // Stored as a std::function returning Json, so a registered lambda may return a plain
        // number or text and have it converted. Registering a name again replaces the earlier
        // function.
        m_calls[name] = f;
    }

    static Json ConfigJson(const AppConfig& c) {
        // The JSON library reads a list of pairs that each start with a string as an object. The
        // ordered type keeps the members in the order written here.
        return {{"assetBundleExt", c.assetBundleExt},
                {"assetsPath", c.assetsPath},
                {"perAbMax", c.perAbMax},
                {"assetsExportPath", c.assetsExportPath},
                {"assetBundleBuildRelPath", c.assetBundleBuildRelPath},
                {"scriptPath", c.scriptPath},
                {"LuaEncryptionPath", c.LuaEncryptionPath},
                {"LuaDecryptPath", c.LuaDecryptPath},
                {"streamingBundlesFolderName", c.streamingBundlesFolderName},
                {"exeExportPath", c.exeExportPath},
                {"audioPath", c.audioPath},
                {"isLoadAssetBundle", c.isLoadAssetBundle},
                {"isEditorLoadAsset", c.isEditorLoadAsset},
                {"isDebug", c.isDebug}};
    }

    // Packs into a fresh struct of args[0] bytes at offset args[1]; answers
    // whether it fit and the struct's bytes.
    template <class Pack>
    Json PackInto(const Json& args, Pack pack) {
        std::int64_t size = Int(args, 0);
        // Checked on the 64-bit value before it is narrowed below, so the cast to 32 bits cannot
        // change it.
        if (size < 0 || size > 1 << 20) Bad("size must be 0 to 1048576");
        // Starts from an empty stack, which also drops a struct left behind by a call whose
        // argument check threw halfway.
        lua_settop(L, 0);
        auto* p = static_cast<std::uint8_t*>(Lua::luacore_pushstruct(L, static_cast<std::int32_t>(size), LUA_NOREF));
        bool ok = pack(p, static_cast<std::int32_t>(Int(args, 1)));
        // The bytes are copied out before the stack is cleared, because p points into the struct
        // held there. They are answered even when pack returned false. A value such as 16909060,
        // which is 0x01020304, has four different bytes and so shows the order in which they were
        // stored.
        Json bytes = Json::array();
        for (std::int64_t i = 0; i < size; ++i) bytes.push_back(p[i]);
        lua_settop(L, 0);
        return {{"ok", ok}, {"bytes", bytes}};
    }
    // Unpacks from a struct holding the bytes args[0], at offset args[1].
    template <class Unpack>
    Json UnpackFrom(const Json& args, Unpack unpack) {
        const Json& bytes = Arg(args, 0);
        if (!bytes.is_array()) Bad("argument 0 must be an array of bytes");
        lua_settop(L, 0);
        auto* p = static_cast<std::uint8_t*>(
            Lua::luacore_pushstruct(L, static_cast<std::int32_t>(bytes.size()), LUA_NOREF));
        // Keeps the low eight bits of a number, so 300 is stored as 44. An item that is not a
        // number makes the JSON library throw, and the answer then has the type "Exception".
        for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = bytes[i].get<std::uint8_t>();
        Json values = Json::array();
        bool ok = unpack(p, static_cast<std::int32_t>(Int(args, 1)), values);
        lua_settop(L, 0);
        // The callbacks append a value even when the read fails, so on failure the list is
        // replaced by an empty one.
        return {{"ok", ok}, {"values", ok ? values : Json::array()}};
    }
    // T is named by the caller and Fn deduced. The arguments of such a call are size, offset and
    // value. The stored lambda outlives this method, so it copies fn; the inner one runs only
    // during the call and may use references. Both hold this, so a Probe must stay where it was
    // built.
    template <class T, class Fn>
    void AddPackOne(const std::string& name, Fn fn) {
        Add("Lua." + name, [this, fn](const Json& a) {
            return PackInto(a, [&](void* p, std::int32_t off) { return fn(p, off, static_cast<T>(Num(a, 2))); });
        });
    }
    template <class T, class Fn>
    void AddUnpackOne(const std::string& name, Fn fn) {
        Add("Lua." + name, [this, fn](const Json& a) {
            return UnpackFrom(a, [&](const void* p, std::int32_t off, Json& out) {
                // Starts from zero, so v is defined even if fn fails without writing to it.
                T v{};
                bool ok = fn(p, off, &v);
                out.push_back(v);
                return ok;
            });
        });
    }
    // Pushes args[0] as a Lua number (integer when it is one) and reads it back.
    template <class Read>
    Json Convert(const Json& args, Read read) {
        lua_settop(L, 0);
        PushJson(L, Arg(args, 0));
        // read finds the value at index -1 and must build its Json here, before the stack is
        // cleared.
        Json out = read(L);
        lua_settop(L, 0);
        return out;
    }

    void Register() {
        Add("AppConfig.Instance", [](const Json&) { return ConfigJson(AppConfig::Instance()); });
        Add("AppConfig.new", [](const Json&) { return ConfigJson(AppConfig()); });
        Add("Lua.LUADLL", [](const Json&) { return Lua::LUADLL; });
        Add("Lua.luacore_get_lib_version", [](const Json&) { return Lua::luacore_get_lib_version(); });
        Add("Lua.luacore_get_registry_index", [](const Json&) { return Lua::luacore_get_registry_index(); });
        Add("Lua.luacore_upvalueindex",
            [](const Json& a) { return Lua::luacore_upvalueindex(static_cast<int>(Int(a, 0))); });
        Add("Lua.luacore_tointeger", [this](const Json& a) {
            return Convert(a, [](lua_State* s) { return Json(Lua::luacore_tointeger(s, -1)); });
        });
        Add("Lua.luacore_touint",
            [this](const Json& a) { return Convert(a, [](lua_State* s) { return Json(Lua::luacore_touint(s, -1)); }); });
        Add("Lua.lua_toint64",
            [this](const Json& a) { return Convert(a, [](lua_State* s) { return Json(Lua::lua_toint64(s, -1)); }); });
        Add("Lua.lua_touint64",
            [this](const Json& a) { return Convert(a, [](lua_State* s) { return Json(Lua::lua_touint64(s, -1)); }); });
        Add("Lua.lua_tobytes", [this](const Json& a) {
            return Convert(a, [](lua_State* s) {
                auto b = Lua::lua_tobytes(s, -1);
                return b ? Json(*b) : Json(nullptr);
            });
        });
        AddPackOne<std::int8_t>("luacore_pack_int8_t", &Lua::luacore_pack_int8_t);
        AddPackOne<std::int16_t>("luacore_pack_int16_t", &Lua::luacore_pack_int16_t);
        AddPackOne<std::int32_t>("luacore_pack_int32_t", &Lua::luacore_pack_int32_t);
        // Not done through AddPackOne, whose values pass through a double: 9007199254740993 would
        // arrive as 9007199254740992.
        Add("Lua.luacore_pack_int64_t", [this](const Json& a) {
            return PackInto(a, [&](void* p, std::int32_t off) { return Lua::luacore_pack_int64_t(p, off, Int(a, 2)); });
        });
        AddPackOne<float>("luacore_pack_float", &Lua::luacore_pack_float);
        AddPackOne<double>("luacore_pack_double", &Lua::luacore_pack_double);
        Add("Lua.luacore_pack_decimal", [this](const Json& a) {
            return PackInto(a, [&](void* p, std::int32_t off) {
                // The casts are needed because braces refuse narrowing conversions. They keep the
                // low bits, so -1 for the last part sets all of its 64 bits.
                LuaBase::Decimal128 d{static_cast<std::uint8_t>(Int(a, 2)), static_cast<std::uint8_t>(Int(a, 3)),
                                      static_cast<std::uint32_t>(Int(a, 4)), static_cast<std::uint64_t>(Int(a, 5))};
                return Lua::luacore_pack_decimal(p, off, d);
            });
        });
        Add("Lua.luacore_pack_float2", [this](const Json& a) {
            return PackInto(a, [&](void* p, std::int32_t off) {
                return Lua::luacore_pack_float2(p, off, static_cast<float>(Num(a, 2)), static_cast<float>(Num(a, 3)));
            });
        });
        AddUnpackOne<std::int8_t>("luacore_unpack_int8_t", &Lua::luacore_unpack_int8_t);
        AddUnpackOne<std::int16_t>("luacore_unpack_int16_t", &Lua::luacore_unpack_int16_t);
        AddUnpackOne<std::int32_t>("luacore_unpack_int32_t", &Lua::luacore_unpack_int32_t);
        AddUnpackOne<std::int64_t>("luacore_unpack_int64_t", &Lua::luacore_unpack_int64_t);
        AddUnpackOne<float>("luacore_unpack_float", &Lua::luacore_unpack_float);
        AddUnpackOne<double>("luacore_unpack_double", &Lua::luacore_unpack_double);
        Add("LogUtil.Info", [](const Json& a) { return Log(a, [](const std::string& t) { Corvane::LogUtil::Info(t); }); });
        Add("LogUtil.Warning",
            [](const Json& a) { return Log(a, [](const std::string& t) { Corvane::LogUtil::Warning(t); }); });
        Add("LogUtil.Error", [](const Json& a) { return Log(a, [](const std::string& t) { Corvane::LogUtil::Error(t); }); });
        Add("LogUtil.InfoColor", [](const Json& a) {
            Corvane::LogUtil::InfoColor(Text(a, 0), Text(a, 1));
            return Json(nullptr);
        });
        Add("LogUtil.SetUserName", [](const Json& a) {
            Corvane::LogUtil::SetUserName(Text(a, 0));
            return Json(nullptr);
        });
        Add("LogUtil.SetDebug", [](const Json& a) {
            // Arg has already checked that the element exists, so a[0] can be indexed directly
            // afterwards.
            if (!Arg(a, 0).is_boolean()) Bad("argument 0 must be a boolean");
            Corvane::LogUtil::SetDebug(a[0].get<bool>());
            return Json(nullptr);
        });
        Add("LogUtil.LogToFile", [](const Json& a) {
            if (!Arg(a, 1).is_boolean()) Bad("argument 1 must be a boolean");
            Corvane::LogUtil::LogToFile(Text(a, 0), a[1].get<bool>(), Text(a, 2));
            return Json(nullptr);
        });
        Add("LogUtil.GetLogPath", [](const Json& a) { return Json(Corvane::LogUtil::GetLogPath(Text(a, 0))); });
    }

    // Shared by the three plain log calls: reads the text, hands it to f and answers null, so a
    // logged line gives {"result": null}.
    template <class F>
    static Json Log(const Json& a, F f) {
        f(Text(a, 0));
        return nullptr;
    }

    lua_State* L = nullptr;
    int m_plainRef = LUA_NOREF;
    // The stored functions use L and this, so they are valid only as long as the Probe.
    std::map<std::string, std::function<Json(const Json&)>> m_calls;
};

}  // namespace

// Reads the options, then answers the requests one line at a time. A failing request gives an
// error answer and the loop goes on.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A --log-folder at the very end has no value, so it falls through to the usage text and
        // exit code 2. Otherwise ++i consumes the value, so it is not taken for an option itself.
        if (a == "--log-folder" && i + 1 < argc) {
            P::Application::SetPlatform(P::RuntimePlatform::LinuxPlayer);
            P::Application::SetPersistentDataPath(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: corvane_lua_probe [--log-folder DIR] < requests\n");
            return 2;
        }
    }
    // Console lines go to standard error: standard output carries only answers.
    P::Console::SetSink([](P::LogType, const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
    P::Console::Internal::SetMainThreadToCurrent();
    // Created after the sink is set, so a console line written during setup also goes to standard
    // error.
    Probe probe;
    std::string line;
    while (std::getline(std::cin, line)) {
        // Blank lines get no answer, so a caller that matches answers by position must not count
        // them.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Json answer;
        // Declared outside the try so that the id can be read after a failure. If parsing throws,
        // it stays null and the answer carries no id.
        Json request;
        try {
            request = Json::parse(line);
            if (!request.is_object()) throw ProbeError{"FormatException", "a request must be a JSON object"};
            // The right side of the assignment is evaluated first, so when Handle throws, no
            // "result" member has been made and the answer holds only the error.
            answer["result"] = probe.Handle(request);
        } catch (const Json::parse_error&) {
            answer["error"] = {{"type", "FormatException"}, {"message", "the request is not JSON"}};
        } catch (const ProbeError& e) {
            answer["error"] = {{"type", e.type}, {"message", e.message}};
        } catch (const P::Exception& e) {
            answer["error"] = {{"type", e.KindName()}, {"message", e.what()}};
        } catch (const std::exception& e) {
            answer["error"] = {{"type", "Exception"}, {"message", e.what()}};
        }
        if (request.is_object() && request.contains("id")) answer["id"] = request["id"];
        // Lua strings may hold bytes that are not UTF-8. The replace handler swaps them for the
        // replacement character; the default would throw, and here no catch is left to take it.
        // The flush lets a caller on a pipe read each answer before sending the next request.
        std::cout << answer.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n" << std::flush;
    }
    // Reached at the end of the input. Error answers do not change the exit code, so callers have
    // to look at the answers themselves.
    return 0;
}
