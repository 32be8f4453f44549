/*
 * Checks the luacore bridge functions against a live Lua state, from number conversion and packed
 * struct memory to protected access, host objects and generated indexers. The tests get the state
 * L from the LuaStateTest fixture and use Run to execute script text, which gives an empty string
 * on success and leaves the requested number of results on the stack. They then call the bridge by
 * stack index. Many expectations depend on exact stack positions, so a push or pop added in the
 * middle shifts the later ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "lua/tests/lua_test_support.h"

namespace {

using LuaBase::Lua;
using LuaTest::LuaStateTest;

using BridgeTest = LuaStateTest;

TEST_F(BridgeTest, SixtyFourAndThirtyTwoBitValuesRoundTripAtTheirLimits) {
    const std::int64_t i64[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t v : i64) {
        Lua::lua_pushint64(L, v);
        EXPECT_EQ(Lua::lua_toint64(L, -1), v);
        EXPECT_TRUE(Lua::lua_isint64(L, -1));
        Lua::lua_settop(L, 0);
    }
    // The last two do not fit a signed 64-bit integer, yet must come back unchanged.
    const std::uint64_t u64[] = {0, 1, 0x8000000000000000ULL, std::numeric_limits<std::uint64_t>::max()};
    for (std::uint64_t v : u64) {
        Lua::lua_pushuint64(L, v);
        EXPECT_EQ(Lua::lua_touint64(L, -1), v);
        Lua::lua_settop(L, 0);
    }
    Lua::luacore_pushinteger(L, std::numeric_limits<std::int32_t>::min());
    Lua::luacore_pushinteger(L, std::numeric_limits<std::int32_t>::max());
    Lua::luacore_pushuint(L, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(Lua::luacore_tointeger(L, 1), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Lua::luacore_tointeger(L, 2), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Lua::luacore_touint(L, 3), std::numeric_limits<std::uint32_t>::max());
    // The 32-bit maximum is kept as a positive number, not sign-extended to -1.
    EXPECT_EQ(Lua::lua_toint64(L, 3), 4294967295LL);
}

TEST_F(BridgeTest, NonIntegralNumbersTruncateTowardZeroAndSaturate) {
    // The expected columns saturate independently: -2.9 truncates to -2 as signed but is below the
    // unsigned range and becomes 0; 1e300 stops at each type's maximum; NaN has no nearest integer
    // and gives 0.
    struct Case {
        double value;
        std::int32_t i32;
        std::uint32_t u32;
        std::int64_t i64;
    } cases[] = {
        {2.9, 2, 2, 2},
        {-2.9, -2, 0, -2},
        {1e300, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::uint32_t>::max(),
         std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int64_t>::min()},
        {std::nan(""), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Lua::lua_pushnumber(L, c.value);
        EXPECT_EQ(Lua::luacore_tointeger(L, -1), c.i32);
        EXPECT_EQ(Lua::luacore_touint(L, -1), c.u32);
        EXPECT_EQ(Lua::lua_toint64(L, -1), c.i64);
        EXPECT_FALSE(Lua::lua_isint64(L, -1));
        Lua::lua_settop(L, 0);
    }
}

TEST_F(BridgeTest, StringsAndBytesComeOutAsCopies) {
    Lua::lua_pushnumber(L, 3);
    // A number yields no bytes; it is not turned into the text "3".
    EXPECT_FALSE(Lua::lua_tobytes(L, -1).has_value());
    const std::uint8_t bytes[] = {'a', 0, 0xFF};
    Lua::luacore_pushlstring(L, bytes, 3);
    EXPECT_EQ(*Lua::lua_tobytes(L, -1), (std::vector<std::uint8_t>{'a', 0, 0xFF}));
    // The parentheses around the name keep a function-like macro lua_tostring from expanding here.
    EXPECT_EQ((Lua::lua_tostring)(L, -1)->size(), 3u);
    EXPECT_TRUE(Lua::luacore_is_eq_str(L, -1, "a\0\xff", 3));
    EXPECT_FALSE(Lua::luacore_is_eq_str(L, -1, "a", 1));
    // A null pointer is allowed with length 0 and gives an empty string, which still has a value,
    // unlike the nil below.
    Lua::luacore_pushlstring(L, nullptr, 0);
    EXPECT_EQ(*Lua::lua_tobytes(L, -1), std::vector<std::uint8_t>{});
    Lua::lua_pushnil(L);
    EXPECT_FALSE((Lua::lua_tostring)(L, -1).has_value());
}

TEST_F(BridgeTest, StructPacksAreLittleEndianAndRefuseWhatDoesNotFit) {
    auto* p = static_cast<std::uint8_t*>(Lua::luacore_pushstruct(L, 16, LuaBase::kNoRef));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Lua::luacore_gettypeid(L, -1), LuaBase::kNoRef);
    ASSERT_TRUE(Lua::luacore_pack_int32_t(p, 0, 0x01020304));
    ASSERT_TRUE(Lua::luacore_pack_float(p, 4, 1.0f));
    ASSERT_TRUE(Lua::luacore_pack_int16_t(p, 8, -2));
    ASSERT_TRUE(Lua::luacore_pack_int8_t(p, 10, 0x7F));
    // In order: 0x01020304 lowest byte first, 1.0f as 0x3F800000, -2 as 0xFFFE and 0x7F, 11 bytes
    // in all.
    const std::uint8_t expected[] = {0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF, 0x7F};
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 11), std::vector<std::uint8_t>(expected, expected + 11));
    // The last bytes stay guards: a 4-byte write at size - 3 reaches past the end.
    std::fill(p + 12, p + 16, 0xAB);
    // The block has 16 bytes: 13 + 4 = 17 and 12 + 8 = 20 pass its end, and -1 lies before its
    // start.
    EXPECT_FALSE(Lua::luacore_pack_int32_t(p, 13, -1));
    EXPECT_FALSE(Lua::luacore_pack_float2(p, 12, 1, 2));
    EXPECT_FALSE(Lua::luacore_pack_int8_t(p, -1, 1));
    // A refused write must leave nothing behind, not even the part that would have fitted.
    EXPECT_EQ(std::vector<std::uint8_t>(p + 12, p + 16), std::vector<std::uint8_t>(4, 0xAB));
    std::int32_t i = 0;
    float f = 0;
    EXPECT_TRUE(Lua::luacore_unpack_int32_t(p, 0, &i));
    EXPECT_TRUE(Lua::luacore_unpack_float(p, 4, &f));
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(f, 1.0f);
    // 9 + 8 = 17 is out of range as well, so the null destination must not be written.
    EXPECT_FALSE(Lua::luacore_unpack_int64_t(p, 9, nullptr));
}

TEST_F(BridgeTest, VectorsDoublesAndDecimalsRoundTripThroughStructMemory) {
    // Six floats fill bytes 0 to 23; the last 16 bytes hold first the double and then the decimal,
    // which just fits.
    void* p = Lua::luacore_pushstruct(L, 40, LuaBase::kNoRef);
    ASSERT_TRUE(Lua::luacore_pack_float6(p, 0, 1, 2, 3, 4, 5, 6));
    float f[6] = {};
    ASSERT_TRUE(Lua::luacore_unpack_float6(p, 0, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]));
    EXPECT_EQ(std::vector<float>(f, f + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(Lua::luacore_pack_double(p, 24, -0.5));
    double d = 0;
    ASSERT_TRUE(Lua::luacore_unpack_double(p, 24, &d));
    EXPECT_EQ(d, -0.5);
    ASSERT_TRUE(Lua::luacore_pack_decimal(p, 24, {2, 1, 0x11223344, 0x5566778899AABBCCULL}));
    const auto* b = static_cast<const std::uint8_t*>(p) + 24;
    // The first word is 0x80020000, with scale 2 in bits 16 to 23 and the sign in the top bit; the
    // high 32 bits of the number follow. Both are little-endian.
    EXPECT_EQ(std::vector<std::uint8_t>(b, b + 8), (std::vector<std::uint8_t>{0, 0, 2, 0x80, 0x44, 0x33, 0x22, 0x11}));
    std::uint8_t scale = 0, sign = 0;
    std::uint32_t hi = 0;
    std::uint64_t lo = 0;
    ASSERT_TRUE(Lua::luacore_unpack_decimal(p, 24, &scale, &sign, &hi, &lo));
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(hi, 0x11223344u);
    EXPECT_EQ(lo, 0x5566778899AABBCCULL);
    EXPECT_FALSE(Lua::luacore_pack_decimal(p, 24, {29, 0, 0, 0})) << "scale above 28";
    EXPECT_FALSE(Lua::luacore_pack_decimal(p, 25, {0, 0, 0, 0})) << "past the end";
}

TEST_F(BridgeTest, EnvironmentSetOnOneClosureStaysPrivateToIt) {
    // Both closures come from one chunk and share its _ENV upvalue, so writing the new table into
    // that upvalue would change b too. lua_setfenv has to give a one of its own.
    ASSERT_EQ(Run("x = 'global'\n"
                  "local function a() return x end\n"
                  "local function b() return x end\n"
                  "return a, b",
                  2),
              "");
    // Stack: a b. Give a its own environment; b shared a's with it.
    ASSERT_EQ(Run("return { x = 'private' }", 1), "");
    EXPECT_EQ(Lua::lua_setfenv(L, 1), 1);
    Lua::lua_pushvalue(L, 1);
    ASSERT_EQ((Lua::lua_pcall)(L, 0, 1, 0), 0);
    EXPECT_EQ(*(Lua::lua_tostring)(L, -1), "private");
    Lua::lua_pushvalue(L, 2);
    ASSERT_EQ((Lua::lua_pcall)(L, 0, 1, 0), 0);
    EXPECT_EQ(*(Lua::lua_tostring)(L, -1), "global");
    // Values that have no environment: the table is popped, 0 answered.
    int top = Lua::lua_gettop(L);
    Lua::lua_pushnumber(L, 1);
    Lua::lua_createtable(L, 0, 0);
    // Index -2 is the number and the table is above it; afterwards only the number remains, hence
    // top + 1.
    EXPECT_EQ(Lua::lua_setfenv(L, -2), 0);
    EXPECT_EQ(Lua::lua_gettop(L), top + 1);
}

int AddUpvalue(lua_State* L) {
    Lua::lua_pushint64(L, Lua::lua_toint64(L, Lua::luacore_upvalueindex(1)) + Lua::lua_toint64(L, 1));
    return 1;
}
int Throws(lua_State*) { throw std::runtime_error("host failed: 100% sure"); }
// An int is not a std::exception, so this one reaches the trampoline's fallback for unknown types.
int ThrowsNothingStandard(lua_State*) { throw 42; }

TEST_F(BridgeTest, HostClosuresReadTheirUpvaluesAndCxxErrorsBecomeLuaErrors) {
    // Becomes the closure's upvalue 1, so add40(2) is 40 + 2 = 42.
    Lua::lua_pushint64(L, 40);
    Lua::lua_pushstdcallcfunction(L, AddUpvalue, 1);
    Lua::luacore_setglobal(L, "add40");
    Lua::lua_pushstdcallcfunction(L, Throws, 0);
    Lua::luacore_setglobal(L, "throws");
    Lua::luacore_pushhostfunction(L, ThrowsNothingStandard, 0);
    Lua::luacore_setglobal(L, "throws42");
    EXPECT_EQ(Run("assert(add40(2) == 42)"), "");
    // The text is pushed as it is, never read as a format.
    EXPECT_EQ(Run("local ok, e = pcall(throws) assert(not ok) assert(e == 'host failed: 100% sure', e)"), "");
    EXPECT_EQ(Run("local ok, e = pcall(throws42) assert(e == 'unknown C++ exception', e)"), "");
    EXPECT_EQ(Lua::lua_gettop(L), 0);
}

TEST_F(BridgeTest, ProtectedAccessReportsRaisingMetamethods) {
    // Level 0 keeps error from adding a source position, so the texts below can be compared
    // exactly.
    ASSERT_EQ(Run("return setmetatable({}, { __index = function(t, k) error('no ' .. k, 0) end, "
                  "__newindex = function() error('read only', 0) end })",
                  1),
              "");
    Lua::luacore_pushlstring(L, reinterpret_cast<const std::uint8_t*>("key"), 3);
    EXPECT_NE(Lua::luacore_pgettable(L, 1), 0);
    EXPECT_EQ(*(Lua::lua_tostring)(L, -1), "no key");
    // The key was replaced by the error message: object and message make 2.
    EXPECT_EQ(Lua::lua_gettop(L), 2);
    Lua::lua_settop(L, 1);
    Lua::lua_pushnumber(L, 1);
    Lua::lua_pushnumber(L, 2);
    EXPECT_NE(Lua::luacore_psettable(L, 1), 0);
    EXPECT_EQ(*(Lua::lua_tostring)(L, -1), "read only");
    EXPECT_EQ(Lua::lua_gettop(L), 2);
    Lua::lua_settop(L, 0);
    ASSERT_EQ(Run("return { a = { b = { c = 7 } } }", 1), "");
    EXPECT_EQ(Lua::luacore_pgettable_bypath(L, 1, "a.b.c"), 0);
    EXPECT_EQ(Lua::lua_toint64(L, -1), 7);
    EXPECT_NE(Lua::luacore_pgettable_bypath(L, 1, "a.nope.c"), 0) << "indexing nil fails, protected";
    Lua::lua_settop(L, 1);
    // The path setter takes the value from the top of the stack; the missing last key d is
    // created.
    Lua::lua_pushint64(L, 9);
    EXPECT_EQ(Lua::luacore_psettable_bypath(L, 1, "a.b.d"), 0);
    EXPECT_EQ(Lua::luacore_pgettable_bypath(L, 1, "a.b.d"), 0);
    EXPECT_EQ(Lua::lua_toint64(L, -1), 9);
    Lua::lua_settop(L, 0);
    Lua::lua_pushint64(L, 3);
    EXPECT_EQ(Lua::luacore_setglobal(L, "three"), 0);
    EXPECT_EQ(Lua::luacore_getglobal(L, "three"), 0);
    EXPECT_EQ(Lua::lua_toint64(L, -1), 3);
    EXPECT_EQ(Lua::lua_gettop(L), 1);
}

TEST_F(BridgeTest, BinaryChunksLoadOnlyThroughTheTrustedEntry) {
    ASSERT_EQ(Run("return string.dump(function() return 5 end)", 1), "");
    std::vector<std::uint8_t> chunk = *Lua::lua_tobytes(L, -1);
    Lua::lua_settop(L, 0);
    // The same bytes go through both loaders: the ordinary one refuses a precompiled chunk as a
    // syntax error and pushes a message, the other loads it.
    EXPECT_EQ(Lua::luacoreL_loadbuffer(L, chunk.data(), static_cast<std::int32_t>(chunk.size()), "=dump"),
              LuaBase::kErrSyntax);
    EXPECT_NE((Lua::lua_tostring)(L, -1)->find("attempt to load a binary chunk"), std::string::npos);
    Lua::lua_settop(L, 0);
    ASSERT_EQ(Lua::LoadTrustedBuffer(L, chunk.data(), chunk.size(), "=dump"), 0);
    ASSERT_EQ((Lua::lua_pcall)(L, 0, 1, 0), 0);
    EXPECT_EQ(Lua::lua_toint64(L, -1), 5);
}

TEST_F(BridgeTest, HostObjectsCarryTheirKeyMetatableAndCache) {
    // Weak values let the cache find an object again without keeping it alive.
    ASSERT_EQ(Run("return setmetatable({}, { __mode = 'v' })", 1), "");
    int cacheRef = Lua::luaL_ref(L, Lua::luacore_get_registry_index());
    Lua::lua_createtable(L, 0, 1);
    int metaRef = Lua::luaL_ref(L, Lua::luacore_get_registry_index());
    EXPECT_EQ(Lua::luacore_tryget_cachedud(L, 7, cacheRef), 0);
    Lua::luacore_pushhostobj(L, 7, metaRef, true, cacheRef);
    EXPECT_EQ(Lua::luacore_tohostobj_checked(L, -1), 7);
    EXPECT_EQ(Lua::luacore_tohostobj(L, -1), 7);
    EXPECT_EQ(Lua::luacore_gettypeid(L, -1), metaRef);
    EXPECT_EQ(Lua::luacore_tryget_cachedud(L, 7, cacheRef), 1);
    // A hit pushes the very same userdata, not a second one for key 7.
    EXPECT_EQ(Lua::lua_rawequal(L, -1, -2), 1);
    Lua::lua_pushnumber(L, 7);
    // A plain number 7 must not pass as the object with key 7.
    EXPECT_EQ(Lua::luacore_tohostobj_checked(L, -1), -1);
    EXPECT_EQ(Lua::luacore_gettypeid(L, -1), -1);
}

TEST_F(BridgeTest, GeneratedIndexersDispatchMethodsGettersSettersAndBase) {
    // Object indexer over methods {hello}, getters {name} and a base that answers "base:<key>".
    ASSERT_EQ(Run("return { hello = function() return 'hi' end }, { name = function(o) return 'obj' end }, "
                  "function(o, k) return 'base:' .. k end",
                  3),
              "");
    // Takes the three values from the stack, methods, getters and base in that order, and leaves
    // one function.
    Lua::gen_obj_indexer(L);
    // The nil means there is no base, so assigning a key without a setter has to raise. The setter
    // uses rawset because an ordinary assignment would call __newindex again.
    ASSERT_EQ(Run("return { name = function(o, v) rawset(o, 'set', v) end }, nil", 2), "");
    Lua::gen_obj_newindexer(L);
    // Stack: index newindex. Build a metatable and an object with it.
    Lua::lua_createtable(L, 0, 2);
    // Index 3 is the metatable; the path setter pops the pushed copy, so the closures stay at 1
    // and 2.
    Lua::lua_pushvalue(L, 1);
    Lua::luacore_psettable_bypath(L, 3, "__index");
    Lua::lua_pushvalue(L, 2);
    Lua::luacore_psettable_bypath(L, 3, "__newindex");
    Lua::luacore_setglobal(L, "meta");
    EXPECT_EQ(Run("local o = setmetatable({}, meta)\n"
                  "assert(o.hello() == 'hi') assert(o.name == 'obj') assert(o.other == 'base:other')\n"
                  "o.name = 5 assert(rawget(o, 'set') == 5)\n"
                  "local ok, e = pcall(function() o.nope = 1 end) assert(not ok and e:find('nope'), e)"),
              "");
}

TEST_F(BridgeTest, StateEntriesAnswerForTheMainThreadAndTheRegistry) {
    EXPECT_EQ(Lua::luacore_gl(L), L);
    EXPECT_EQ(Lua::luacore_get_lib_version(), Lua::kLibVersion);
    EXPECT_EQ(Lua::lua_pushthread(L), 1);
    EXPECT_EQ(Lua::lua_tothread(L, -1), L);
    EXPECT_GT(Lua::lua_gc(L, 3 /* count, KiB */, 0), 0);
    EXPECT_EQ(Lua::luacore_getloaders(L), 1);
    EXPECT_EQ(Lua::lua_type(L, -1), LuaBase::kTypeTable);
    // Lua's package library installs four searchers, so the list has at least that many.
    EXPECT_GE(Lua::luacore_objlen(L, -1), 4u);
    EXPECT_NE(Lua::luacore_tag(), nullptr);
}

}  // namespace
