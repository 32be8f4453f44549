// The binding table of the native script library "luacore": every entry the
// delivered code and the script side call, over the process's one Lua 5.4.
//
//   lua_State* L = LuaBase::Lua::luaL_newstate();
//   LuaBase::Lua::luaL_openlibs(L); LuaBase::Lua::luaopen_luacore(L);   // require "fixedpoint" etc.
//   LuaBase::Lua::lua_pushstdcallcfunction(L, &MyHostFunction, 0);      // C++ errors become Lua errors
//
// Entries are thin: the caller owns the state and follows the Lua stack rules.
// Entries that can raise a Lua error outside a protected call do so only from
// frames that hold no C++ object with a destructor; the "p" entries
// (luacore_pgettable, ...) and luacore_getglobal/setglobal are protected and
// answer 0 or a Lua status code with the error message on the stack. One
// state per thread at a time, as Lua requires. Behaviour kept from the older
// Lua the table was made for is described at each entry; numbers converted to
// integers truncate toward zero and saturate at the target's limits (NaN gives
// 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The Lua headers are not included here: six entries share their names with
// macros of those headers, so they are declared in parentheses, and a file
// that includes both calls them so: (LuaBase::Lua::lua_insert)(L, 1).
struct lua_State;
extern "C" {
typedef int (*lua_CFunction)(lua_State* L);
}

namespace LuaBase {

// Type codes of lua_type.
enum LuaType : int {
    kTypeNone = -1, kTypeNil = 0, kTypeBoolean = 1, kTypeLightUserdata = 2, kTypeNumber = 3, kTypeString = 4,
    kTypeTable = 5, kTypeFunction = 6, kTypeUserdata = 7, kTypeThread = 8,
};
// Status codes of calls and loads.
enum LuaStatus : int { kOk = 0, kYield = 1, kErrRun = 2, kErrSyntax = 3, kErrMem = 4, kErrErr = 5 };
// Reference values of luaL_ref.
constexpr int kNoRef = -2;
constexpr int kRefNil = -1;

// A host function callable from Lua: takes the state, returns the count of
// results it pushed. It may throw C++ exceptions when pushed through
// lua_pushstdcallcfunction or luacore_pushhostfunction.
using LuaHostFunction = int (*)(lua_State* L);

// Table key and queue record of the script side.
struct GCAction {
    std::int32_t Reference = 0;
    bool IsDelegate = false;
    bool operator==(const GCAction&) const = default;
};
struct MethodKey {
    std::string Name;
    bool IsStatic = false;
    bool operator==(const MethodKey&) const = default;
};

// A 128-bit decimal as struct memory holds it.
struct Decimal128 {
    std::uint8_t Scale = 0;  // 0..28
    std::uint8_t Sign = 0;   // 0 positive, 1 negative
    std::uint32_t Hi = 0;
    std::uint64_t Lo = 0;
};

class Lua {
public:
    static constexpr const char* LUADLL = "luacore";
    static constexpr int kLibVersion = 1;

    // 1. State and library.
    static lua_State* luaL_newstate();
    static void lua_close(lua_State* L);
    static void luaL_openlibs(lua_State* L);
    // Makes every bundled module reachable through require: "i64lib",
    // "fixedpoint", "fpvec2", "circletable", "sproto.core", "lpeg", "socket.core".
    static int luaopen_luacore(lua_State* L);
    static int luacore_get_lib_version();
    static int lua_gc(lua_State* L, int what, int data);
    // The handler logs and aborts when it returns; returns the previous one.
    static lua_CFunction lua_atpanic(lua_State* L, LuaHostFunction panicf);
    static lua_State* luacore_gl(lua_State* L);
    static lua_State* lua_tothread(lua_State* L, int index);
    static int lua_pushthread(lua_State* L);
    static int luacore_get_registry_index();
    static int luacore_upvalueindex(int n);

    // 2. Stack.
    static int lua_gettop(lua_State* L);
    static void lua_settop(lua_State* L, int index);
    static void (lua_insert)(lua_State* L, int index);
    static void (lua_remove)(lua_State* L, int index);
    static void (lua_replace)(lua_State* L, int index);
    static void lua_pushvalue(lua_State* L, int index);
    static bool lua_checkstack(lua_State* L, int n);
    static int lua_type(lua_State* L, int index);
    // The metatable reference a host object or struct was pushed with, else -1.
    static int luacore_gettypeid(lua_State* L, int index);

    // 3. Tables, globals, up-values and environments.
    static void lua_createtable(lua_State* L, int narr, int nrec);
    static int lua_rawget(lua_State* L, int index);
    static void lua_rawset(lua_State* L, int index);
    static int luacore_rawgeti(lua_State* L, int tableIndex, std::int64_t i);
    static void luacore_rawseti(lua_State* L, int tableIndex, std::int64_t i);
    static int lua_next(lua_State* L, int index);
    static int lua_setmetatable(lua_State* L, int index);
    static int luaL_newmetatable(lua_State* L, const char* name);
    static std::uint32_t luacore_objlen(lua_State* L, int index);
    static int lua_rawequal(lua_State* L, int index1, int index2);
    // Protected: 0 and the value pushed, or a status code and the message pushed.
    static int luacore_getglobal(lua_State* L, const char* name);
    // Protected: pops the value; 0, or a status code and the message pushed.
    static int luacore_setglobal(lua_State* L, const char* name);
    // Protected t[k] with t at index and k on top: k is replaced by the value.
    static int luacore_pgettable(lua_State* L, int index);
    // Protected t[k] = v with k and v on top: both popped.
    static int luacore_psettable(lua_State* L, int index);
    // The same along a dotted path "a.b.c" below the table at index: the get
    // pushes the value, the set pops it.
    static int luacore_pgettable_bypath(lua_State* L, int index, const char* path);
    static int luacore_psettable_bypath(lua_State* L, int index, const char* path);
    static const char* lua_getupvalue(lua_State* L, int funcindex, int n);
    static const char* lua_setupvalue(lua_State* L, int funcindex, int n);
    // Pops a table and makes it the environment of the function at index, for
    // that function alone (closures of one chunk that shared an environment
    // keep theirs). 1 when set; 0 when the value is not a function with an
    // environment (the table is popped either way).
    static int lua_setfenv(lua_State* L, int index);

    // 4. Values in. 64-bit unsigned values travel as integers of the same bits.
    static void lua_pushnil(lua_State* L);
    static void lua_pushnumber(lua_State* L, double n);
    static void lua_pushboolean(lua_State* L, bool b);
    static void luacore_pushinteger(lua_State* L, std::int32_t n);
    static void luacore_pushuint(lua_State* L, std::uint32_t n);
    static void lua_pushint64(lua_State* L, std::int64_t n);
    static void lua_pushuint64(lua_State* L, std::uint64_t n);
    static void luacore_pushlstring(lua_State* L, const std::uint8_t* bytes, std::int32_t size);
    static void lua_pushlightuserdata(lua_State* L, void* p);
    static void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n);

    // 5. Values out and tests.
    static double (lua_tonumber)(lua_State* L, int index);
    static bool lua_toboolean(lua_State* L, int index);
    // Integers keep their low bits; other numbers truncate and saturate.
    static std::int32_t luacore_tointeger(lua_State* L, int index);
    static std::uint32_t luacore_touint(lua_State* L, int index);
    static std::int64_t lua_toint64(lua_State* L, int index);
    static std::uint64_t lua_touint64(lua_State* L, int index);
    static const char* lua_tolstring(lua_State* L, int index, std::size_t* length);
    static const void* lua_topointer(lua_State* L, int index);
    static void* lua_touserdata(lua_State* L, int index);
    static bool lua_isnumber(lua_State* L, int index);
    static bool lua_isstring(lua_State* L, int index);
    static bool lua_isinteger(lua_State* L, int index);
    // Both: a number with an integer representation (64-bit values are Lua integers).
    static bool lua_isint64(lua_State* L, int index);
    static bool lua_isuint64(lua_State* L, int index);
    static bool luacore_is_eq_str(lua_State* L, int index, const char* text, std::int32_t length);

    // 6. Calls, loading and errors.
    static int (lua_pcall)(lua_State* L, int nArgs, int nResults, int errfunc);
    // Pushes the error function and the function of the two references;
    // returns the error function's absolute index (the errfunc for lua_pcall).
    static int pcall_prepare(lua_State* L, int error_func_ref, int func_ref);
    // Loads a text chunk; binary chunks are refused (use LoadTrustedBuffer).
    static int luacoreL_loadbuffer(lua_State* L, const std::uint8_t* bytes, std::int32_t size, const char* name);
    static int luaL_ref(lua_State* L, int index);
    static void luaL_unref(lua_State* L, int index, int r);
    static void luaL_where(lua_State* L, int level);
    // Reference of the standard error function (message plus traceback).
    static int get_error_func_ref(lua_State* L);
    // Pushes the function of the reference; returns its absolute index.
    static int load_error_func(lua_State* L, int Ref);
    // Pushes package.searchers; returns 1, or 0 (nothing pushed) without it.
    static int luacore_getloaders(lua_State* L);
    // Pushes fn as a Lua function with the n values on top as its up-values
    // (lua_upvalueindex(1..n) inside fn); C++ exceptions become Lua errors.
    static void luacore_pushhostfunction(lua_State* L, LuaHostFunction fn, int n);
    // Raises a Lua error whose message is the text (never read as a format).
    static int luacore_error(lua_State* L, const char* message);
    // Raises the value on top as a Lua error.
    static int luacore_throw(lua_State* L);

    // 7. Host objects: full userdata holding the host's int32 key.
    static void* luacore_tag();
    // Pushes cache[key] from the table registry[cache_ref] and returns 1; 0 when absent.
    static int luacore_tryget_cachedud(lua_State* L, std::int32_t key, int cache_ref);
    // Indexers built from the tables on top (see the reference page); each
    // pops its inputs and pushes the function.
    static int gen_obj_indexer(lua_State* L);
    static int gen_obj_newindexer(lua_State* L);
    static int gen_cls_indexer(lua_State* L);
    static int gen_cls_newindexer(lua_State* L);
    // New zeroed struct of size bytes with the metatable of meta_ref (none for
    // kNoRef); returns its memory, which the pack entries check against size.
    static void* luacore_pushstruct(lua_State* L, std::int32_t size, int meta_ref);
    // The key of the host object at index; -1 when the value is not one.
    static std::int32_t luacore_tohostobj_checked(lua_State* L, int index);
    // The key of the userdata at index, unchecked (the caller knows it is one).
    static std::int32_t luacore_tohostobj(lua_State* L, int index);
    static void luacore_pushhostobj(lua_State* L, std::int32_t key, int meta_ref, bool need_cache, int cache_ref);
    static void luacore_pushhosttable(lua_State* L, std::int32_t field_count, int meta_ref);

    // 8. Packing into struct memory (little-endian). False, and nothing
    // written, when offset and width do not fit inside the struct or the
    // buffer is not a struct's memory.
    static bool luacore_pack_int8_t(void* buf, std::int32_t offset, std::int8_t v);
    static bool luacore_pack_int16_t(void* buf, std::int32_t offset, std::int16_t v);
    static bool luacore_pack_int32_t(void* buf, std::int32_t offset, std::int32_t v);
    static bool luacore_pack_int64_t(void* buf, std::int32_t offset, std::int64_t v);
    static bool luacore_pack_float(void* buf, std::int32_t offset, float v);
    static bool luacore_pack_double(void* buf, std::int32_t offset, double v);
    static bool luacore_pack_float2(void* buf, std::int32_t offset, float f1, float f2);
    static bool luacore_pack_float3(void* buf, std::int32_t offset, float f1, float f2, float f3);
    static bool luacore_pack_float4(void* buf, std::int32_t offset, float f1, float f2, float f3, float f4);
    static bool luacore_pack_float5(void* buf, std::int32_t offset, float f1, float f2, float f3, float f4, float f5);
    static bool luacore_pack_float6(void* buf, std::int32_t offset, float f1, float f2, float f3, float f4, float f5,
                                    float f6);
    // Flags word (scale in bits 16-23, sign in bit 31), high 32 bits, low 64 bits.
    static bool luacore_pack_decimal(void* buf, std::int32_t offset, const Decimal128& d);
    static bool luacore_unpack_int8_t(const void* buf, std::int32_t offset, std::int8_t* v);
    static bool luacore_unpack_int16_t(const void* buf, std::int32_t offset, std::int16_t* v);
    static bool luacore_unpack_int32_t(const void* buf, std::int32_t offset, std::int32_t* v);
    static bool luacore_unpack_int64_t(const void* buf, std::int32_t offset, std::int64_t* v);
    static bool luacore_unpack_float(const void* buf, std::int32_t offset, float* v);
    static bool luacore_unpack_double(const void* buf, std::int32_t offset, double* v);
    static bool luacore_unpack_float2(const void* buf, std::int32_t offset, float* f1, float* f2);
    static bool luacore_unpack_float3(const void* buf, std::int32_t offset, float* f1, float* f2, float* f3);
    static bool luacore_unpack_float4(const void* buf, std::int32_t offset, float* f1, float* f2, float* f3, float* f4);
    static bool luacore_unpack_float5(const void* buf, std::int32_t offset, float* f1, float* f2, float* f3, float* f4,
                                      float* f5);
    static bool luacore_unpack_float6(const void* buf, std::int32_t offset, float* f1, float* f2, float* f3, float* f4,
                                      float* f5, float* f6);
    static bool luacore_unpack_decimal(const void* buf, std::int32_t offset, std::uint8_t* scale, std::uint8_t* sign,
                                       std::uint32_t* hi, std::uint64_t* lo);

    // 9. Module openers.
    static int luaopen_i64lib(lua_State* L);
    static int luaopen_socket_core(lua_State* L);
    static int luaopen_sproto_core(lua_State* L);
    static int luaopen_lpeg(lua_State* L);
    static int luaopen_fixedpoint(lua_State* L);
    static int luaopen_fpvec2(lua_State* L);
    static int luaopen_circletable(lua_State* L);

    // Entries with a body of their own.
    static std::optional<std::string> (lua_tostring)(lua_State* L, int index);
    static std::optional<std::vector<std::uint8_t>> lua_tobytes(lua_State* L, int index);
    static void lua_pushstdcallcfunction(lua_State* L, LuaHostFunction function, int n);

    // Loads a chunk that may be precompiled. Only for bytes whose origin was
    // verified (script packs the loader accepted); mode as for load().
    static int LoadTrustedBuffer(lua_State* L, const std::uint8_t* bytes, std::size_t size, const char* name);
};

}  // namespace LuaBase
