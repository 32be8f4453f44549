// Module "i64lib": unsigned views of Lua's 64-bit integers.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "lua/luacore/lua_base.h"
#include "lua/luacore/luacore_internal.h"

namespace {

// Negative Lua integers map to the upper half of the range: -1 reads as 18446744073709551615.
// PushU is the inverse, so a result of 2^63 or more looks negative to plain Lua arithmetic.
std::uint64_t U(lua_State* L, int i) { return static_cast<std::uint64_t>(luaL_checkinteger(L, i)); }
void PushU(lua_State* L, std::uint64_t v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }

int UToString(lua_State* L) {
    // The largest value has 20 digits, which leaves room for the terminator.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%" PRIu64, U(L, 1));
    lua_pushstring(L, buf);
    return 1;
}
int ToHex(lua_State* L) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, U(L, 1));
    lua_pushstring(L, buf);
    return 1;
}
// Unsigned decimal, or hexadecimal after "0x"; the whole text must be a number
// below 2^64.
int Parse(lua_State* L) {
    std::size_t n = 0;
    const char* s = luaL_checklstring(L, 1, &n);
    // A bare "0x" is not taken as hexadecimal; it fails as decimal at the 'x'.
    bool hex = n > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    std::size_t i = hex ? 2 : 0;
    if (i == n) return luaL_error(L, "not an unsigned 64-bit number");
    std::uint64_t v = 0;
    const std::uint64_t base = hex ? 16 : 10;
    for (; i < n; ++i) {
        char c = s[i];
        std::uint64_t d;
        if (c >= '0' && c <= '9') d = static_cast<std::uint64_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') d = static_cast<std::uint64_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') d = static_cast<std::uint64_t>(c - 'A' + 10);
        else return luaL_error(L, "not an unsigned 64-bit number");
        // Tested before multiplying, because v * base + d would wrap silently. With v =
        // 1844674407370955161 in decimal, d = 5 passes and gives 2^64 - 1, while d = 6 lowers the
        // limit to 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - d) / base) return luaL_error(L, "unsigned 64-bit number out of range");
        v = v * base + d;
    }
    PushU(L, v);
    return 1;
}
int ULt(lua_State* L) {
    // Compares as unsigned: ult(1, -1) is true, where Lua's own 1 < -1 is false.
    lua_pushboolean(L, U(L, 1) < U(L, 2));
    return 1;
}
int ULe(lua_State* L) {
    lua_pushboolean(L, U(L, 1) <= U(L, 2));
    return 1;
}
int UDiv(lua_State* L) {
    std::uint64_t b = U(L, 2);
    // Integer division by zero is undefined in C++, so it must be caught first.
    if (b == 0) return luaL_error(L, "division by zero");
    PushU(L, U(L, 1) / b);
    return 1;
}
int UMod(lua_State* L) {
    std::uint64_t b = U(L, 2);
    if (b == 0) return luaL_error(L, "division by zero");
    PushU(L, U(L, 1) % b);
    return 1;
}
int Hi(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(U(L, 1) >> 32));
    return 1;
}
int Lo(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(U(L, 1) & 0xFFFFFFFFu));
    return 1;
}
int Make(lua_State* L) {
    lua_Integer hi = luaL_checkinteger(L, 1), lo = luaL_checkinteger(L, 2);
    // The ranges keep the two halves from overlapping in the OR below; make(hi(x), lo(x)) gives x
    // back.
    luaL_argcheck(L, hi >= 0 && hi <= 0xFFFFFFFF, 1, "not a 32-bit unsigned value");
    luaL_argcheck(L, lo >= 0 && lo <= 0xFFFFFFFF, 2, "not a 32-bit unsigned value");
    PushU(L, static_cast<std::uint64_t>(hi) << 32 | static_cast<std::uint64_t>(lo));
    return 1;
}
int ToNumber(lua_State* L) {
    // Values above 2^53 may be rounded: -1 becomes 2^64.
    lua_pushnumber(L, static_cast<lua_Number>(U(L, 1)));
    return 1;
}

}  // namespace

int LuaBase::Lua::luaopen_i64lib(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"utostring", UToString}, {"tohex", ToHex}, {"parse", Parse}, {"ult", ULt},   {"ule", ULe},
        {"udiv", UDiv},           {"umod", UMod},   {"hi", Hi},       {"lo", Lo},     {"make", Make},
        {"utonumber", ToNumber},  {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    return 1;
}
