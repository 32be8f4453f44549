/*
 * Runs a script module in a Lua state that is kept until the next run or shutdown. RunMain closes
 * the previous state, builds a new one with CreateState, calls require on the module and then the
 * start function of the table it returns, both under an error handler. require reaches the script
 * packs through PackSearcher, which CreateState inserts into the searcher list. State and last
 * result share the static Session: closing the state keeps the result, while the reset hook drops
 * both.
 */
#include "lua/script_host.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstring>
#include <string>

#include "loading/lua_cache.h"
#include "logging/log_util.h"
#include "lua/luacore/lua_base.h"
#include "platform/app/application.h"
#include "platform/base/statics.h"

namespace Corvane::Runtime {

namespace {

using LuaBase::Lua;

struct Session {
    lua_State* L = nullptr;
    LuaScriptHost::RunResult last;
    ~Session() { Close(); }
    void Close() {
        if (L) Lua::lua_close(L);
        L = nullptr;
    }
};

// A function-local static exists from its first use, whatever the order in which static
// initializers run.
Session& S() {
    static Session s;
    return s;
}

const bool kReset = Platform::RegisterResetHook([] {
    S().Close();
    S().last = {};
});

// package.searchers entry: "a.b" is the pack entry "a/b.lua". Packs are
// accepted by the loader only when their origin verified, so precompiled
// chunks are allowed from them.
int PackSearcher(lua_State* L) {
    std::size_t n = 0;
    const char* name = lua_tolstring(L, 1, &n);
    if (!name) return 0;
    std::string path(name, n);
    for (char& c : path)
        if (c == '.') c = '/';
    path += ".lua";
    LuaCache::ByteView view = LuaCache::ReadAllBytes(path, 0);
    // An empty entry that exists still has an owner and loads as an empty chunk; only a view
    // without one counts as missing. The returned text becomes part of require's "not found"
    // message.
    if (view.empty() && !view.owner) {
        lua_pushfstring(L, "no entry '%s' in the script packs", path.c_str());
        return 1;
    }
    std::string chunkName = "@" + path;
    if (Lua::LoadTrustedBuffer(L, view.bytes.data(), view.size(), chunkName.c_str()) != LUA_OK) {
        // Raised by the trampoline as this searcher's error.
        std::string message = lua_tolstring(L, -1, nullptr);
        throw std::runtime_error(message);
    }
    // require passes this second value, the path, to the loaded chunk as an extra argument.
    lua_pushlstring(L, path.data(), path.size());
    return 2;
}

std::string ArgText(lua_State* L) {
    std::size_t n = 0;
    const char* s = luaL_tolstring(L, 1, &n);
    std::string text(s, n);
    lua_settop(L, -2);
    return text;
}

int LogInfo(lua_State* L) {
    LogUtil::Info(ArgText(L));
    return 0;
}
int LogWarning(lua_State* L) {
    LogUtil::Warning(ArgText(L));
    return 0;
}
int LogError(lua_State* L) {
    LogUtil::Error(ArgText(L));
    return 0;
}
int HostVersion(lua_State* L) {
    const std::string& v = Platform::Application::Version();
    lua_pushlstring(L, v.data(), v.size());
    return 1;
}

void SetHostTable(lua_State* L, const char* global, std::initializer_list<std::pair<const char*, LuaBase::LuaHostFunction>> fns) {
    lua_createtable(L, 0, static_cast<int>(fns.size()));
    for (const auto& [name, fn] : fns) {
        Lua::luacore_pushhostfunction(L, fn, 0);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, global);
}

std::string PopText(lua_State* L) {
    std::size_t n = 0;
    const char* s = luaL_tolstring(L, -1, &n);
    std::string text(s, n);
    // Removes two slots: the text that luaL_tolstring pushed and the original value.
    lua_settop(L, -3);
    return text;
}

}  // namespace

lua_State* LuaScriptHost::CreateState() {
    lua_State* L = Lua::luaL_newstate();
    Lua::luaL_openlibs(L);
    Lua::luaopen_luacore(L);
    // The packs are searched right after the preloaded modules.
    if (Lua::luacore_getloaders(L)) {
        lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, -1));
        // Runs from the end so that no entry is overwritten before it is moved: with four
        // searchers 4 goes to 5, 3 to 4, 2 to 3, and slot 2 is free.
        for (lua_Integer i = count; i >= 2; --i) {
            lua_rawgeti(L, -1, i);
            lua_rawseti(L, -2, i + 1);
        }
        Lua::luacore_pushhostfunction(L, PackSearcher, 0);
        lua_rawseti(L, -2, 2);
        lua_settop(L, -2);
    }
    SetHostTable(L, "logutil", {{"info", LogInfo}, {"warning", LogWarning}, {"error", LogError}});
    SetHostTable(L, "host", {{"version", HostVersion}});
    return L;
}

LuaScriptHost::RunResult LuaScriptHost::RunMain(std::string_view module) {
    Session& s = S();
    s.Close();
    s.L = CreateState();
    lua_State* L = s.L;
    RunResult r;
    r.ran = true;
    int errfunc = Lua::load_error_func(L, Lua::get_error_func_ref(L));
    lua_getglobal(L, "require");
    lua_pushlstring(L, module.data(), module.size());
    int status = lua_pcall(L, 1, 1, errfunc);
    if (status == LUA_OK && lua_type(L, -1) == LUA_TTABLE) {
        lua_getfield(L, -1, "start");
        if (lua_type(L, -1) == LUA_TFUNCTION) {
            status = lua_pcall(L, 0, 1, errfunc);
        }
    }
    if (status == LUA_OK) {
        r.ok = true;
        // The top is start's result, or without a callable start the field's value, or the
        // module's own value when that is not a table. nil becomes an empty text.
        r.result = lua_isnil(L, -1) ? std::string() : PopText(L);
    } else {
        // An error value that is neither string nor number has no text.
        r.error = lua_tolstring(L, -1, nullptr) ? lua_tolstring(L, -1, nullptr) : "(no message)";
        LogUtil::Error(std::string("script '") + std::string(module) + "' failed: " + r.error);
    }
    lua_settop(L, 0);
    s.last = r;
    return r;
}

const LuaScriptHost::RunResult& LuaScriptHost::LastResult() { return S().last; }

void LuaScriptHost::Shutdown() { S().Close(); }

}  // namespace Corvane::Runtime
