// Modules "fixedpoint" and "fpvec2": the engine's deterministic Fixed number
// and 2D vector, so that scripts compute exactly as the simulation does.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "lua/luacore/lua_base.h"
#include "lua/luacore/luacore_internal.h"
#include "platform/fixed/fixed.h"
#include "platform/fixed/fixed_math.h"
#include "platform/fixed/fixed_vector.h"

namespace {

using Corvane::Platform::Fixed;
using Corvane::Platform::FixedMath;
using Corvane::Platform::FixedVector2;

constexpr const char* kFixedMeta = "fixedpoint";
constexpr const char* kVecMeta = "fpvec2";

// The userdata holds just the raw 64-bit value, with no user values. No function here writes to it
// after creation; each operation pushes a new one, so scripts can share constants such as zero and
// one.
void PushFixed(lua_State* L, Fixed f) {
    auto* p = static_cast<std::int64_t*>(lua_newuserdatauv(L, sizeof(std::int64_t), 0));
    *p = f.RawValue();
    luaL_setmetatable(L, kFixedMeta);
}

// A fixedpoint value, an integer (converted exactly, wrapping past the
// range) or a float (truncated toward zero).
bool ToFixed(lua_State* L, int i, Fixed* out) {
    if (auto* p = static_cast<std::int64_t*>(luaL_testudata(L, i, kFixedMeta))) {
        *out = Fixed::FromRaw(*p);
        return true;
    }
    // lua_isinteger is true only for the integer subtype, so 3 takes the exact path while 3.0 goes
    // on to FromDouble.
    if (lua_isinteger(L, i)) {
        *out = Fixed(static_cast<std::int64_t>(lua_tointegerx(L, i, nullptr)));
        return true;
    }
    // The type test keeps numeric strings out: lua_tonumberx alone would turn "3" into 3.
    if (lua_type(L, i) == LUA_TNUMBER) {
        *out = Fixed::FromDouble(lua_tonumberx(L, i, nullptr));
        return true;
    }
    return false;
}

Fixed CheckFixed(lua_State* L, int i) {
    Fixed f;
    if (!ToFixed(L, i, &f)) luaL_typeerror(L, i, "fixedpoint or number");
    return f;
}

// Sqrt throws for a negative value; the error is raised after the catch.
bool TrySqrt(Fixed v, Fixed* out) {
    // A Lua error may leave by longjmp, which must not jump out of an active handler, so the
    // failure is handed back as false.
    try {
        *out = Corvane::Platform::Sqrt(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int FNew(lua_State* L) {
    PushFixed(L, CheckFixed(L, 1));
    return 1;
}
int FFromRaw(lua_State* L) {
    // The integer is taken as the stored bits, without scaling: fromraw(raw(x)) gives x back
    // exactly.
    PushFixed(L, Fixed::FromRaw(luaL_checkinteger(L, 1)));
    return 1;
}
int FRaw(lua_State* L) {
    lua_pushinteger(L, CheckFixed(L, 1).RawValue());
    return 1;
}
int FToNumber(lua_State* L) {
    lua_pushnumber(L, CheckFixed(L, 1).ToDouble());
    return 1;
}
int FToInt(lua_State* L) {
    // The low 32 bits are the fraction. The shift drops them and rounds toward negative infinity:
    // 2.5 gives 2 and -2.5 gives -3, unlike the truncation of floats in ToFixed.
    lua_pushinteger(L, CheckFixed(L, 1).RawValue() >> 32);
    return 1;
}
int FToString(lua_State* L) {
    // The text is copied to a plain buffer so that the std::string is destroyed before
    // lua_pushstring, which can raise a memory error and skip destructors.
    char buf[64];
    {
        std::string text = CheckFixed(L, 1).ToString();
        std::snprintf(buf, sizeof buf, "%s", text.c_str());
    }
    lua_pushstring(L, buf);
    return 1;
}
int FAdd(lua_State* L) {
    // Lua calls __add when either operand is a fixedpoint value, so both go through CheckFixed and
    // 2 + f works like f + 2.
    PushFixed(L, CheckFixed(L, 1) + CheckFixed(L, 2));
    return 1;
}
int FSub(lua_State* L) {
    PushFixed(L, CheckFixed(L, 1) - CheckFixed(L, 2));
    return 1;
}
int FMul(lua_State* L) {
    PushFixed(L, CheckFixed(L, 1) * CheckFixed(L, 2));
    return 1;
}
int FDiv(lua_State* L) {
    PushFixed(L, CheckFixed(L, 1) / CheckFixed(L, 2));
    return 1;
}
int FUnm(lua_State* L) {
    PushFixed(L, -CheckFixed(L, 1));
    return 1;
}
int FEq(lua_State* L) {
    Fixed a, b;
    // Uses ToFixed rather than CheckFixed, so comparing with another kind of userdata answers
    // false instead of raising. Lua calls __eq only for two userdata or two tables, so f == 1 is
    // false without reaching this line.
    lua_pushboolean(L, ToFixed(L, 1, &a) && ToFixed(L, 2, &b) && a == b);
    return 1;
}
int FLt(lua_State* L) {
    lua_pushboolean(L, CheckFixed(L, 1) < CheckFixed(L, 2));
    return 1;
}
int FLe(lua_State* L) {
    lua_pushboolean(L, CheckFixed(L, 1) <= CheckFixed(L, 2));
    return 1;
}
int FSqrt(lua_State* L) {
    Fixed r;
    if (!TrySqrt(CheckFixed(L, 1), &r)) return luaL_error(L, "Negative value passed to Sqrt");
    PushFixed(L, r);
    return 1;
}
int FSin(lua_State* L) {
    PushFixed(L, FixedMath::Sin(CheckFixed(L, 1)));
    return 1;
}
int FCos(lua_State* L) {
    PushFixed(L, FixedMath::Cos(CheckFixed(L, 1)));
    return 1;
}
int FAtan2(lua_State* L) {
    PushFixed(L, FixedMath::Atan2(CheckFixed(L, 1), CheckFixed(L, 2)));
    return 1;
}
int FAbs(lua_State* L) {
    PushFixed(L, FixedMath::Abs(CheckFixed(L, 1)));
    return 1;
}
int FFloor(lua_State* L) {
    PushFixed(L, FixedMath::Floor(CheckFixed(L, 1)));
    return 1;
}
int FMin(lua_State* L) {
    PushFixed(L, FixedMath::Min(CheckFixed(L, 1), CheckFixed(L, 2)));
    return 1;
}
int FMax(lua_State* L) {
    PushFixed(L, FixedMath::Max(CheckFixed(L, 1), CheckFixed(L, 2)));
    return 1;
}
int FIs(lua_State* L) {
    // True only for the userdata: a plain number gives false here although the arithmetic
    // functions accept it.
    lua_pushboolean(L, luaL_testudata(L, 1, kFixedMeta) != nullptr);
    return 1;
}

struct Vec {
    std::int64_t x, y;
};

void PushVec(lua_State* L, FixedVector2 v) {
    auto* p = static_cast<Vec*>(lua_newuserdatauv(L, sizeof(Vec), 0));
    *p = {v.x.RawValue(), v.y.RawValue()};
    luaL_setmetatable(L, kVecMeta);
}
bool ToVec(lua_State* L, int i, FixedVector2* out) {
    auto* p = static_cast<Vec*>(luaL_testudata(L, i, kVecMeta));
    if (!p) return false;
    *out = {Fixed::FromRaw(p->x), Fixed::FromRaw(p->y)};
    return true;
}
FixedVector2 CheckVec(lua_State* L, int i) {
    FixedVector2 v;
    if (!ToVec(L, i, &v)) luaL_typeerror(L, i, "fpvec2");
    return v;
}

int VNew(lua_State* L) {
    PushVec(L, {CheckFixed(L, 1), CheckFixed(L, 2)});
    return 1;
}
int VIndex(lua_State* L) {
    FixedVector2 v = CheckVec(L, 1);
    std::size_t n = 0;
    const char* key = lua_tolstring(L, 2, &n);
    if (key && n == 1 && key[0] == 'x') {
        PushFixed(L, v.x);
        return 1;
    }
    if (key && n == 1 && key[0] == 'y') {
        PushFixed(L, v.y);
        return 1;
    }
    // Other keys are looked up in the metatable's "methods" table, filled by luaopen_fpvec2. The
    // raw lookup yields nil for an unknown name, not an error.
    lua_getmetatable(L, 1);
    lua_getfield(L, -1, "methods");
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}
int VAdd(lua_State* L) {
    PushVec(L, CheckVec(L, 1) + CheckVec(L, 2));
    return 1;
}
int VSub(lua_State* L) {
    PushVec(L, CheckVec(L, 1) - CheckVec(L, 2));
    return 1;
}
int VUnm(lua_State* L) {
    PushVec(L, -CheckVec(L, 1));
    return 1;
}
int VMul(lua_State* L) {
    FixedVector2 v;
    // __mul is called with the vector on either side. With a vector first the second operand must
    // be a scalar, so vector times vector is a type error; dot and cross cover those products.
    if (ToVec(L, 1, &v)) PushVec(L, v * CheckFixed(L, 2));
    else PushVec(L, CheckFixed(L, 1) * CheckVec(L, 2));
    return 1;
}
int VDiv(lua_State* L) {
    PushVec(L, CheckVec(L, 1) / CheckFixed(L, 2));
    return 1;
}
int VEq(lua_State* L) {
    FixedVector2 a, b;
    lua_pushboolean(L, ToVec(L, 1, &a) && ToVec(L, 2, &b) && a == b);
    return 1;
}
int VToString(lua_State* L) {
    char buf[160];
    {
        FixedVector2 v = CheckVec(L, 1);
        std::string x = v.x.ToString(), y = v.y.ToString();
        std::snprintf(buf, sizeof buf, "(%s, %s)", x.c_str(), y.c_str());
    }
    lua_pushstring(L, buf);
    return 1;
}
int VDot(lua_State* L) {
    PushFixed(L, FixedVector2::Dot(CheckVec(L, 1), CheckVec(L, 2)));
    return 1;
}
int VCross(lua_State* L) {
    FixedVector2 a = CheckVec(L, 1), b = CheckVec(L, 2);
    // The z component of the 3D cross product, which is signed: (1, 0) with (0, 1) gives 1, and
    // swapping the arguments gives -1.
    PushFixed(L, a.x * b.y - a.y * b.x);
    return 1;
}
int VLengthSq(lua_State* L) {
    PushFixed(L, CheckVec(L, 1).LengthSquared());
    return 1;
}
int VLength(lua_State* L) {
    Fixed r;
    // A sum of squares is negative only after overflow; Sqrt's refusal of it becomes a Lua error.
    if (!TrySqrt(CheckVec(L, 1).LengthSquared(), &r)) return luaL_error(L, "vector too long for its length");
    PushFixed(L, r);
    return 1;
}
int VNormalized(lua_State* L) {
    FixedVector2 v = CheckVec(L, 1);
    Fixed len;
    if (!TrySqrt(v.LengthSquared(), &len)) return luaL_error(L, "vector too long for its length");
    // Both components are multiplied by one rounded reciprocal; dividing each by len could differ
    // in the last bits and change what scripts compute. For (3, 4) the length is 5 and the result
    // is about (0.6, 0.8).
    Fixed factor = Fixed::One() / len;
    PushVec(L, v * factor);
    return 1;
}
int VUnpack(lua_State* L) {
    FixedVector2 v = CheckVec(L, 1);
    PushFixed(L, v.x);
    PushFixed(L, v.y);
    return 2;
}

}  // namespace

int LuaBase::Lua::luaopen_fixedpoint(lua_State* L) {
    static const luaL_Reg meta[] = {
        {"__add", FAdd}, {"__sub", FSub}, {"__mul", FMul}, {"__div", FDiv},           {"__unm", FUnm},
        {"__eq", FEq},   {"__lt", FLt},   {"__le", FLe},   {"__tostring", FToString}, {nullptr, nullptr},
    };
    static const luaL_Reg functions[] = {
        {"new", FNew},         {"fromraw", FFromRaw}, {"raw", FRaw},     {"tonumber", FToNumber}, {"toint", FToInt},
        {"sqrt", FSqrt},       {"sin", FSin},         {"cos", FCos},     {"atan2", FAtan2},       {"abs", FAbs},
        {"floor", FFloor},     {"min", FMin},         {"max", FMax},     {"isfixed", FIs},        {"tostring", FToString},
        {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    // luaL_newmetatable returns 0 and pushes the existing table when the name is already
    // registered, so a second open does not fill it again. Either way one table is pushed, and the
    // settop below removes it.
    if (luaL_newmetatable(L, kFixedMeta)) {
        luaL_setfuncs(L, meta, 0);
        // With the module table as __index, f:sqrt() is the same as fixedpoint.sqrt(f).
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, "__index");
    }
    lua_settop(L, -2);
    // The constants come after the metatable is registered, since PushFixed attaches it by name.
    PushFixed(L, Fixed::Zero());
    lua_setfield(L, -2, "zero");
    PushFixed(L, Fixed::One());
    lua_setfield(L, -2, "one");
    PushFixed(L, Fixed::Pi());
    lua_setfield(L, -2, "pi");
    return 1;
}

int LuaBase::Lua::luaopen_fpvec2(lua_State* L) {
    // Vector components are fixedpoint values, so that module is opened too.
    luaL_requiref(L, "fixedpoint", &LuaBase::Lua::luaopen_fixedpoint, 0);
    lua_settop(L, -2);
    static const luaL_Reg meta[] = {
        {"__add", VAdd}, {"__sub", VSub}, {"__unm", VUnm},           {"__mul", VMul},     {"__div", VDiv},
        {"__eq", VEq},   {"__index", VIndex}, {"__tostring", VToString}, {nullptr, nullptr},
    };
    static const luaL_Reg methods[] = {
        {"dot", VDot},       {"cross", VCross},           {"length", VLength}, {"lengthsq", VLengthSq},
        {"normalized", VNormalized}, {"unpack", VUnpack}, {nullptr, nullptr},
    };
    if (luaL_newmetatable(L, kVecMeta)) {
        luaL_setfuncs(L, meta, 0);
        // Kept under its own key because __index is a function, VIndex, that tries x and y first.
        luaL_newlib(L, methods);
        lua_setfield(L, -2, "methods");
    }
    lua_settop(L, -2);
    luaL_newlib(L, methods);
    lua_pushcfunction(L, VNew);
    lua_setfield(L, -2, "new");
    return 1;
}
