// Module "circletable": a ring of Lua values with a fixed capacity; pushing
// into a full ring drops the oldest value.
#include "lua/luacore/lua_base.h"
#include "lua/luacore/luacore_internal.h"

namespace {

constexpr const char* kMeta = "circletable";

// The values live in a table held as user value 1 of the userdata, where the collector sees them.
// Invariant: 0 <= head < capacity and 0 <= count <= capacity.
struct Ring {
    lua_Integer capacity;
    lua_Integer head;  // slot of the oldest value, 0-based
    lua_Integer count;
};

Ring* Check(lua_State* L) { return static_cast<Ring*>(luaL_checkudata(L, 1, kMeta)); }

// Pushes slot i (0-based) of the ring's storage.
void GetSlot(lua_State* L, const Ring* r, lua_Integer i) {
    lua_getiuservalue(L, 1, 1);
    // i counts from the oldest value, not from the start of the table: with capacity 3 and head 2,
    // i = 1 reads key (2 + 1) % 3 + 1 = 1.
    lua_rawgeti(L, -1, (r->head + i) % r->capacity + 1);
    lua_rotate(L, -2, -1);
    lua_settop(L, -2);
}
// Stores the value on top into slot i and pops it.
void SetSlot(lua_State* L, const Ring* r, lua_Integer i) {
    lua_getiuservalue(L, 1, 1);
    lua_rotate(L, -2, 1);
    lua_rawseti(L, -2, (r->head + i) % r->capacity + 1);
    lua_settop(L, -2);
}

int New(lua_State* L) {
    lua_Integer capacity = luaL_checkinteger(L, 1);
    // The lower bound keeps % capacity defined, the upper one lets the cast to int keep the value.
    luaL_argcheck(L, capacity >= 1 && capacity <= (1 << 24), 1, "capacity must be 1 to 16777216");
    auto* r = static_cast<Ring*>(lua_newuserdatauv(L, sizeof(Ring), 1));
    *r = {capacity, 0, 0};
    lua_createtable(L, static_cast<int>(capacity), 0);
    lua_setiuservalue(L, -2, 1);
    luaL_setmetatable(L, kMeta);
    return 1;
}
int Push(lua_State* L) {
    Ring* r = Check(L);
    // A missing value becomes nil, which still takes a slot.
    lua_settop(L, 2);
    int dropped = 0;
    // With capacity 3 and head 0, the fourth push returns the first value, moves head to 1 and
    // writes to key (1 + 2) % 3 + 1 = 1, the slot just freed.
    if (r->count == r->capacity) {
        GetSlot(L, r, 0);
        lua_pushnil(L);
        SetSlot(L, r, 0);
        r->head = (r->head + 1) % r->capacity;
        --r->count;
        dropped = 1;
    }
    lua_pushvalue(L, 2);
    SetSlot(L, r, r->count);
    ++r->count;
    return dropped;
}
int Pop(lua_State* L) {
    Ring* r = Check(L);
    if (r->count == 0) return 0;
    GetSlot(L, r, 0);
    // Without the nil the table would keep the popped value alive until a later push reused the
    // slot.
    lua_pushnil(L);
    SetSlot(L, r, 0);
    r->head = (r->head + 1) % r->capacity;
    --r->count;
    return 1;
}
int Get(lua_State* L) {
    Ring* r = Check(L);
    lua_Integer i = luaL_checkinteger(L, 2);
    if (i < 1 || i > r->count) return 0;
    GetSlot(L, r, i - 1);
    return 1;
}
int Peek(lua_State* L) {
    Ring* r = Check(L);
    if (r->count == 0) return 0;
    GetSlot(L, r, 0);
    return 1;
}
int Last(lua_State* L) {
    Ring* r = Check(L);
    if (r->count == 0) return 0;
    GetSlot(L, r, r->count - 1);
    return 1;
}
int Size(lua_State* L) {
    lua_pushinteger(L, Check(L)->count);
    return 1;
}
int Capacity(lua_State* L) {
    lua_pushinteger(L, Check(L)->capacity);
    return 1;
}
int Clear(lua_State* L) {
    Ring* r = Check(L);
    // Creating the new table first leaves the ring unchanged if the allocation raises an error.
    lua_createtable(L, static_cast<int>(r->capacity), 0);
    lua_setiuservalue(L, 1, 1);
    r->head = 0;
    r->count = 0;
    return 0;
}
int ToTable(lua_State* L) {
    Ring* r = Check(L);
    lua_createtable(L, static_cast<int>(r->count), 0);
    for (lua_Integer i = 0; i < r->count; ++i) {
        GetSlot(L, r, i);
        // A stored nil leaves a hole here, so the result's length may differ from count.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

}  // namespace

int LuaBase::Lua::luaopen_circletable(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"push", Push}, {"pop", Pop},   {"get", Get},           {"peek", Peek},       {"last", Last},
        {"size", Size}, {"clear", Clear}, {"capacity", Capacity}, {"totable", ToTable}, {nullptr, nullptr},
    };
    if (luaL_newmetatable(L, kMeta)) {
        luaL_newlib(L, methods);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, Size);
        lua_setfield(L, -2, "__len");
    }
    // luaL_newmetatable pushes the metatable even when it was already registered, so this pop is
    // right in both cases.
    lua_settop(L, -2);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, New);
    lua_setfield(L, -2, "new");
    return 1;
}
