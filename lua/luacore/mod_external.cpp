// The two modules that come from Debian's Lua packages.
#include "lua/luacore/lua_base.h"

extern "C" {
#include <lua.h>
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
}

int LuaBase::Lua::luaopen_lpeg(lua_State* L) { return ::luaopen_lpeg(L); }
int LuaBase::Lua::luaopen_socket_core(lua_State* L) { return ::luaopen_socket_core(L); }
