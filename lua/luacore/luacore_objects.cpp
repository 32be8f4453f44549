/*
 * Creates struct userdata and the closures through which Lua reads and writes members of host
 * objects and classes. GenIndexer binds the lookup tables and the base function on the stack as
 * up-values of one closure. When called, that closure looks the key up raw in its own tables
 * first, then passes its original arguments to base. With no match and no base function, a read
 * gives nil and a write raises an error.
 */
#include "lua/luacore/luacore_internal.h"

namespace luacore_detail {

// The returned address lies 16 bytes past the userdata's start, because StructMemory steps back
// over the header to check magic and size. lua_newuserdatauv leaves the block uninitialised, hence
// the memset.
void* PushStruct(lua_State* L, std::int32_t size, int metaRef) {
    auto* h = static_cast<StructHeader*>(lua_newuserdatauv(L, sizeof(StructHeader) + static_cast<std::size_t>(size), 0));
    h->header = {kStructMagic, metaRef};
    h->size = static_cast<std::uint32_t>(size);
    h->pad = 0;
    unsigned char* data = reinterpret_cast<unsigned char*>(h + 1);
    std::memset(data, 0, static_cast<std::size_t>(size));
    SetMetatableRef(L, metaRef);
    return data;
}

namespace {

// (obj, key): methods[key], else getters[key](obj), else base(obj, key).
int ObjectIndex(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    // Any non-nil entry is returned as it is, false included, and hides a getter of the same key.
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_settop(L, 2);
    if (lua_type(L, lua_upvalueindex(3)) == LUA_TFUNCTION) {
        lua_pushvalue(L, lua_upvalueindex(3));
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_call(L, 2, 1);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// (obj, key, value): setters[key](obj, value), else base(obj, key, value).
int ObjectNewIndex(lua_State* L) {
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    lua_settop(L, 3);
    if (lua_type(L, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_insert(L, 1);
        lua_call(L, 3, 0);
        return 0;
    }
    return luaL_error(L, "field or property %s does not exist", luaL_tolstring(L, 2, nullptr));
}

// (cls, key): getters[key](), else base(cls, key).
int ClassIndex(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
        lua_call(L, 0, 1);
        return 1;
    }
    lua_settop(L, 2);
    if (lua_type(L, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_insert(L, 1);
        lua_call(L, 2, 1);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// (cls, key, value): setters[key](value), else base(cls, key, value).
int ClassNewIndex(lua_State* L) {
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
    }
    lua_settop(L, 3);
    if (lua_type(L, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_insert(L, 1);
        lua_call(L, 3, 0);
        return 0;
    }
    return luaL_error(L, "static field or property %s does not exist", luaL_tolstring(L, 2, nullptr));
}

}  // namespace

// Expects methods, getters and base for Object, one table and base for the other kinds, base on
// top. Base may be of any type, since the closures test it on each call.
int GenIndexer(lua_State* L, IndexerKind kind) {
    // Lookup tables that are missing become empty ones, so the indexer never
    // reads a non-table raw.
    int tables = kind == IndexerKind::Object ? 2 : 1;
    int first = kind == IndexerKind::Object ? -3 : -2;
    for (int i = 0; i < tables; ++i) {
        if (lua_type(L, first + i) == LUA_TTABLE) continue;
        lua_newtable(L);
        // The push moved each slot down by one: for Object with i = 0, methods went from -3 to -4.
        // lua_replace pops again, so the next i finds the old positions.
        lua_replace(L, first + i - 1);
    }
    switch (kind) {
        case IndexerKind::Object: lua_pushcclosure(L, ObjectIndex, 3); break;
        case IndexerKind::ObjectNew: lua_pushcclosure(L, ObjectNewIndex, 2); break;
        case IndexerKind::Class: lua_pushcclosure(L, ClassIndex, 2); break;
        case IndexerKind::ClassNew: lua_pushcclosure(L, ClassNewIndex, 2); break;
    }
    // The closure stays on the stack in place of its inputs; the 0 does not count it.
    return 0;
}

}  // namespace luacore_detail
