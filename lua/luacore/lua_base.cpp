/*
 * Wraps the Lua C API in static functions for the host. Many entries forward straight to the
 * engine; others add saturating number reads, struct packing, and userdata with a header naming
 * its metatable reference. Global, table and path access that can run metamethods goes through
 * small C bodies under a protected call, so an error comes back as a status with its message on
 * the stack. Host functions run inside a trampoline that turns C++ exceptions into Lua errors.
 * Cached helpers live in each state's registry, keyed by the addresses of file-level variables.
 */
#include "lua/luacore/lua_base.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>

#include "lua/luacore/luacore_internal.h"

// Entries of the table that share a name with a macro of the Lua headers.
#undef lua_insert
#undef lua_remove
#undef lua_replace
#undef lua_pcall
#undef lua_tonumber
#undef lua_tostring

namespace LuaBase {

using namespace luacore_detail;

namespace {

// The registry key of the state's cached error-function reference.
char kErrorFuncKey;
// The registry key of the factory of private environments.
char kEnvFactoryKey;
// Tag whose address marks host-object metatables.
char kHostTag;

// Out of memory ends the process instead of raising a Lua error, so that no
// allocating call can unwind through C++ frames.
void* AbortingAlloc(void*, void* ptr, std::size_t, std::size_t nsize) {
    // Lua frees a block by asking for size zero and expects null back. This must come before
    // realloc, whose result for size zero varies between C libraries.
    if (nsize == 0) {
        std::free(ptr);
        return nullptr;
    }
    // With a null ptr realloc acts as malloc, so new and resized blocks both pass here.
    void* p = std::realloc(ptr, nsize);
    if (!p) {
        std::fprintf(stderr, "luacore: out of memory (%zu bytes); aborting\n", nsize);
        std::abort();
    }
    return p;
}

// Runs when an error is raised outside a protected call. The message is null when the error value
// is neither a string nor a number, and "?" is printed then.
int DefaultPanic(lua_State* L) {
    const char* msg = ::lua_tolstring(L, -1, nullptr);
    std::fprintf(stderr, "luacore: unprotected error in call to Lua API (%s); aborting\n", msg ? msg : "?");
    std::fflush(stderr);
    std::abort();
}

// Message handler for protected calls: turns the error value at 1 into text with a traceback. A
// string or number is used as it is; otherwise a __tostring metamethod is tried, and if that gives
// no string the text just names the type.
int ErrorFunction(lua_State* L) {
    const char* msg = ::lua_tolstring(L, 1, nullptr);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && ::lua_type(L, -1) == LUA_TSTRING) {
            msg = ::lua_tolstring(L, -1, nullptr);
        } else {
            msg = ::lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    // Level 0 is this handler, so the trace starts at level 1, the function that was running when
    // the error came.
    luaL_traceback(L, L, msg, 1);
    return 1;
}

// Protected bodies: their inputs are their arguments.
int GetGlobalBody(lua_State* L) {
    ::lua_getglobal(L, ::lua_tolstring(L, 1, nullptr));
    return 1;
}
// The name is at 1 and the value at 2. lua_setglobal pops the value alone, so the name's text
// stays valid during the call.
int SetGlobalBody(lua_State* L) {
    ::lua_settop(L, 2);
    ::lua_setglobal(L, ::lua_tolstring(L, 1, nullptr));
    return 0;
}
// The table is at 1 and the key at 2; the lookup replaces the key with the value found, which may
// come from an __index metamethod.
int GetTableBody(lua_State* L) {
    ::lua_gettable(L, 1);
    return 1;
}
// The table is at 1, the key at 2 and the value at 3.
int SetTableBody(lua_State* L) {
    ::lua_settable(L, 1);
    return 0;
}
// Walks the segments of the path at 2 from the value at 1, stopping before
// the last segment when `stopBeforeLast`; leaves the reached value on top and
// returns the last segment's bounds through the out arguments.
void WalkPath(lua_State* L, bool stopBeforeLast, const char** lastBegin, std::size_t* lastLength) {
    std::size_t length = 0;
    const char* path = ::lua_tolstring(L, 2, &length);
    const char* end = path + length;
    ::lua_pushvalue(L, 1);
    const char* seg = path;
    // For "a.b.c" a full walk reads a, then b, then c; with stopBeforeLast it reads a and b and
    // hands back "c". Segments are string keys, so "list.1" looks up the string "1", not the
    // integer 1. A nil met halfway raises an index error, which is why this runs inside a
    // protected call.
    for (;;) {
        // In a path ending with a dot, seg reaches end and the search covers zero bytes; the last
        // segment is then the empty string.
        const char* dot = static_cast<const char*>(std::memchr(seg, '.', static_cast<std::size_t>(end - seg)));
        const char* segEnd = dot ? dot : end;
        // The bounds point into the path string at 2, so they hold as long as that string stays on
        // the stack.
        if (!dot && stopBeforeLast) {
            *lastBegin = seg;
            *lastLength = static_cast<std::size_t>(segEnd - seg);
            return;
        }
        ::lua_pushlstring(L, seg, static_cast<std::size_t>(segEnd - seg));
        ::lua_gettable(L, -2);
        // Drops the parent once its child is read, so a long path needs no more stack than a short
        // one.
        RemoveAt(L, -2);
        if (!dot) return;
        seg = dot + 1;
    }
}
int GetPathBody(lua_State* L) {
    WalkPath(L, false, nullptr, nullptr);
    return 1;
}
int SetPathBody(lua_State* L) {
    const char* last = nullptr;
    std::size_t lastLength = 0;
    // For "a.b" this leaves the table a on top and last at "b". Without a dot the top is a copy of
    // the value at 1, and the field is set there directly. Missing tables on the way are not
    // created.
    WalkPath(L, true, &last, &lastLength);
    ::lua_pushlstring(L, last, lastLength);
    ::lua_pushvalue(L, 3);
    ::lua_settable(L, -3);
    return 0;
}

// Calls body with the top `nargs` values as arguments and `nresults`
// results; on failure only the message is left.
int Protected(lua_State* L, lua_CFunction body, int nargs, int nresults) {
    ::lua_pushcfunction(L, body);
    ::lua_rotate(L, -(nargs + 1), 1);
    // The rotation has put the body below its arguments, as a call requires: a, b, body becomes
    // body, a, b. There is no message handler, so an error value arrives without a traceback.
    return ::lua_pcallk(L, nargs, nresults, 0, 0, nullptr);
}

// Up-value 1 is the host function's address, stored by luacore_pushhostfunction. The function's
// return value is the number of results it left on the stack.
int HostTrampoline(lua_State* L) {
    // Nothing with a destructor may be alive when lua_error unwinds this frame.
    char message[2048];
    bool failed = false;
    int results = 0;
    try {
        auto fn = reinterpret_cast<LuaHostFunction>(::lua_touserdata(L, lua_upvalueindex(1)));
        results = fn(L);
    } catch (const std::exception& e) {
        // Copied because the exception object dies with the catch block; a text beyond 2047 bytes
        // is cut.
        std::snprintf(message, sizeof message, "%s", e.what());
        failed = true;
    } catch (...) {
        std::snprintf(message, sizeof message, "%s", "unknown C++ exception");
        failed = true;
    }
    // The error is raised here and not in a catch block, so the exception object is already
    // destroyed when lua_error leaves the frame.
    if (failed) {
        ::lua_pushstring(L, message);
        return ::lua_error(L);
    }
    return results;
}

template <class Int>
Int TruncateSaturate(double d) {
    if (std::isnan(d)) return 0;
    d = std::trunc(d);
    if (d <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    // 2^63 and 2^64 are exact doubles; everything below them converts.
    if (d >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    // The value now lies strictly between the limits; casting a double outside them would be
    // undefined behaviour.
    return static_cast<Int>(d);
}

// Stores the values back to back from offset. The full width is requested once, before the first
// store, so a refusal writes nothing; three floats ask for 12 bytes.
template <class T>
bool PackValues(void* buf, std::int32_t offset, std::initializer_list<T> values) {
    auto width = static_cast<std::int64_t>(sizeof(T) * values.size());
    unsigned char* p = StructMemory(buf, offset, width);
    if (!p) return false;
    for (T v : values) {
        StoreLittle(p, v);
        p += sizeof(T);
    }
    return true;
}

// The reading counterpart of PackValues. On failure the outputs keep their old contents, so
// callers must look at the result before using them.
template <class T, class... Out>
bool UnpackValues(const void* buf, std::int32_t offset, Out*... out) {
    auto width = static_cast<std::int64_t>(sizeof(T) * sizeof...(Out));
    const unsigned char* p = StructMemory(const_cast<void*>(buf), offset, width);
    if (!p) return false;
    ((*out = LoadLittle<T>(p), p += sizeof(T)), ...);
    // The fold over the comma operator runs left to right, so the outputs take consecutive values
    // in argument order.
    return true;
}

}  // namespace

// 1. State and library.
lua_State* Lua::luaL_newstate() {
    // Uses lua_newstate so that AbortingAlloc serves this state's memory; a state created another
    // way has neither this allocator nor DefaultPanic.
    lua_State* L = ::lua_newstate(AbortingAlloc, nullptr);
    if (L) ::lua_atpanic(L, DefaultPanic);
    return L;
}
void Lua::lua_close(lua_State* L) { ::lua_close(L); }
void Lua::luaL_openlibs(lua_State* L) { ::luaL_openlibs(L); }
// Loads nothing yet: the openers go into the preload table, and require runs each one when a
// script first asks for its name. It leaves the stack as it was and returns 0 results.
int Lua::luaopen_luacore(lua_State* L) {
    static const luaL_Reg modules[] = {
        {"i64lib", &Lua::luaopen_i64lib},         {"fixedpoint", &Lua::luaopen_fixedpoint},
        {"fpvec2", &Lua::luaopen_fpvec2},         {"circletable", &Lua::luaopen_circletable},
        {"sproto.core", &Lua::luaopen_sproto_core}, {"lpeg", &Lua::luaopen_lpeg},
        {"socket.core", &Lua::luaopen_socket_core}, {nullptr, nullptr},
    };
    // Creates the preload table if it is absent, so this may run before or after luaL_openlibs.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    for (const luaL_Reg* m = modules; m->name; ++m) {
        ::lua_pushcfunction(L, m->func);
        ::lua_setfield(L, -2, m->name);
    }
    ::lua_pop(L, 1);
    return 0;
}
int Lua::luacore_get_lib_version() { return kLibVersion; }
// The engine's function takes variable arguments, so data is passed on for the three options
// listed and ignored for the others.
int Lua::lua_gc(lua_State* L, int what, int data) {
    switch (what) {
        case LUA_GCSTEP:
        case LUA_GCSETPAUSE:
        case LUA_GCSETSTEPMUL: return ::lua_gc(L, what, data);
        default: return ::lua_gc(L, what);
    }
}
// Replaces the current handler, such as DefaultPanic, and returns it. The new one is called
// without the trampoline, so its C++ exceptions are not translated.
lua_CFunction Lua::lua_atpanic(lua_State* L, LuaHostFunction panicf) { return ::lua_atpanic(L, panicf); }
// Gives the main thread even when L is a coroutine. The registry keeps a reference to it, so the
// pointer stays good after the pop.
lua_State* Lua::luacore_gl(lua_State* L) {
    ::lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = ::lua_tothread(L, -1);
    ::lua_pop(L, 1);
    return main;
}
lua_State* Lua::lua_tothread(lua_State* L, int index) { return ::lua_tothread(L, index); }
int Lua::lua_pushthread(lua_State* L) { return ::lua_pushthread(L); }
int Lua::luacore_get_registry_index() { return LUA_REGISTRYINDEX; }
// Shifted by one because the trampoline keeps the host function in up-value 1: the caller's first
// up-value is Lua's second. This fits closures made by luacore_pushhostfunction, not those from
// lua_pushcclosure.
int Lua::luacore_upvalueindex(int n) { return lua_upvalueindex(n + 1); }

// 2. Stack.
int Lua::lua_gettop(lua_State* L) { return ::lua_gettop(L); }
void Lua::lua_settop(lua_State* L, int index) { ::lua_settop(L, index); }
// Rotating by one moves the top value down to index and shifts the values from there on up.
void (Lua::lua_insert)(lua_State* L, int index) { lua_rotate(L, index, 1); }
// The rotation brings the value at index to the top, where it can be popped.
void (Lua::lua_remove)(lua_State* L, int index) {
    lua_rotate(L, index, -1);
    ::lua_pop(L, 1);
}
void (Lua::lua_replace)(lua_State* L, int index) {
    ::lua_copy(L, -1, index);
    ::lua_pop(L, 1);
}
void Lua::lua_pushvalue(lua_State* L, int index) { ::lua_pushvalue(L, index); }
bool Lua::lua_checkstack(lua_State* L, int n) { return ::lua_checkstack(L, n) != 0; }
int Lua::lua_type(lua_State* L, int index) { return ::lua_type(L, index); }
// The metatable's registry reference serves as the type id; -1 means the value is not one of this
// library's userdata.
int Lua::luacore_gettypeid(lua_State* L, int index) {
    const UdHeader* h = OurUserdata(L, index);
    return h ? h->metaRef : -1;
}

// 3. Tables, globals, up-values and environments.
void Lua::lua_createtable(lua_State* L, int narr, int nrec) { ::lua_createtable(L, narr, nrec); }
int Lua::lua_rawget(lua_State* L, int index) { return ::lua_rawget(L, index); }
void Lua::lua_rawset(lua_State* L, int index) { ::lua_rawset(L, index); }
int Lua::luacore_rawgeti(lua_State* L, int tableIndex, std::int64_t i) { return ::lua_rawgeti(L, tableIndex, i); }
void Lua::luacore_rawseti(lua_State* L, int tableIndex, std::int64_t i) { ::lua_rawseti(L, tableIndex, i); }
int Lua::lua_next(lua_State* L, int index) { return ::lua_next(L, index); }
int Lua::lua_setmetatable(lua_State* L, int index) { return ::lua_setmetatable(L, index); }
int Lua::luaL_newmetatable(lua_State* L, const char* name) { return ::luaL_newmetatable(L, name); }
// The raw length, without calling __len: bytes for a string or userdata, the border for a table.
std::uint32_t Lua::luacore_objlen(lua_State* L, int index) {
    return static_cast<std::uint32_t>(::lua_rawlen(L, index));
}
int Lua::lua_rawequal(lua_State* L, int index1, int index2) { return ::lua_rawequal(L, index1, index2); }
// One value is left whatever the status: the global's value on success, the error message on
// failure.
int Lua::luacore_getglobal(lua_State* L, const char* name) {
    ::lua_pushstring(L, name);
    return Protected(L, GetGlobalBody, 1, 1);
}
// Takes the value from the top of the stack. The name is pushed and then rotated below it, the
// order SetGlobalBody expects. On failure the message takes the value's place.
int Lua::luacore_setglobal(lua_State* L, const char* name) {
    ::lua_pushstring(L, name);
    ::lua_rotate(L, -2, 1);
    return Protected(L, SetGlobalBody, 2, 0);
}
// Replaces the key on top with the value found, or with the error message when the status is not
// LUA_OK.
int Lua::luacore_pgettable(lua_State* L, int index) {
    // Made absolute first, because the push below would shift what a negative index refers to:
    // with three values on the stack, -2 becomes 2 and stays right.
    int t = ::lua_absindex(L, index);
    ::lua_pushvalue(L, t);
    ::lua_rotate(L, -2, 1);
    return Protected(L, GetTableBody, 2, 1);
}
// Expects the key and then the value on top and consumes both; a failure leaves the message. The
// rotation turns key, value, table into table, key, value.
int Lua::luacore_psettable(lua_State* L, int index) {
    int t = ::lua_absindex(L, index);
    ::lua_pushvalue(L, t);
    ::lua_rotate(L, -3, 1);
    return Protected(L, SetTableBody, 3, 0);
}
// Pushes the value reached, or the error message, and leaves the rest of the stack alone.
int Lua::luacore_pgettable_bypath(lua_State* L, int index, const char* path) {
    int t = ::lua_absindex(L, index);
    ::lua_pushvalue(L, t);
    ::lua_pushstring(L, path);
    return Protected(L, GetPathBody, 2, 1);
}
// Consumes the value on top. With table and path pushed the order is value, table, path, which the
// rotation turns into table, path, value for SetPathBody.
int Lua::luacore_psettable_bypath(lua_State* L, int index, const char* path) {
    int t = ::lua_absindex(L, index);
    ::lua_pushvalue(L, t);
    ::lua_pushstring(L, path);
    lua_rotate(L, -3, -1);  // value last
    return Protected(L, SetPathBody, 3, 0);
}
const char* Lua::lua_getupvalue(lua_State* L, int funcindex, int n) { return ::lua_getupvalue(L, funcindex, n); }
const char* Lua::lua_setupvalue(lua_State* L, int funcindex, int n) { return ::lua_setupvalue(L, funcindex, n); }
// Gives one Lua function its own globals table by replacing its _ENV up-value. The table on top is
// popped in each case. The result is 0 for a C function, for a top value that is not a table, and
// for a function without an _ENV up-value, such as one that uses no globals.
int Lua::lua_setfenv(lua_State* L, int index) {
    int f = ::lua_absindex(L, index);
    if (::lua_type(L, f) != LUA_TFUNCTION || ::lua_iscfunction(L, f) || !lua_istable(L, -1)) {
        ::lua_pop(L, 1);
        return 0;
    }
    int envUpvalue = 0;
    for (int n = 1;; ++n) {
        const char* name = ::lua_getupvalue(L, f, n);
        // A null name means n is past the last up-value and nothing was pushed, so this must leave
        // before the pop.
        if (!name) break;
        bool isEnv = std::strcmp(name, "_ENV") == 0;
        ::lua_pop(L, 1);
        if (isEnv) {
            envUpvalue = n;
            break;
        }
    }
    if (envUpvalue == 0) {
        ::lua_pop(L, 1);
        return 0;
    }
    // A fresh up-value cell holding the table, joined into the function alone:
    // setting the shared cell would change every closure of the chunk.
    if (::lua_rawgetp(L, LUA_REGISTRYINDEX, &kEnvFactoryKey) != LUA_TFUNCTION) {
        ::lua_pop(L, 1);
        static const char kFactory[] = "local e = ... return function() return e end";
        // Compiled once per state and then kept in the registry under the address of
        // kEnvFactoryKey. The size leaves out the terminating zero.
        luaL_loadbufferx(L, kFactory, sizeof kFactory - 1, "=setfenv", "t");
        ::lua_pushvalue(L, -1);
        ::lua_rawsetp(L, LUA_REGISTRYINDEX, &kEnvFactoryKey);
    }
    ::lua_pushvalue(L, -2);
    ::lua_call(L, 1, 1);
    ::lua_upvaluejoin(L, f, envUpvalue, -1, 1);
    ::lua_pop(L, 2);
    // The pop removed the helper closure and the table; the new cell lives on because the function
    // now refers to it.
    return 1;
}

// 4. Values in.
void Lua::lua_pushnil(lua_State* L) { ::lua_pushnil(L); }
void Lua::lua_pushnumber(lua_State* L, double n) { ::lua_pushnumber(L, n); }
void Lua::lua_pushboolean(lua_State* L, bool b) { ::lua_pushboolean(L, b ? 1 : 0); }
void Lua::luacore_pushinteger(lua_State* L, std::int32_t n) { ::lua_pushinteger(L, n); }
// A 32-bit unsigned value fits in Lua's 64-bit integer, so 4294967295 stays positive.
void Lua::luacore_pushuint(lua_State* L, std::uint32_t n) { ::lua_pushinteger(L, static_cast<lua_Integer>(n)); }
void Lua::lua_pushint64(lua_State* L, std::int64_t n) { ::lua_pushinteger(L, n); }
// Keeps the bits, so values from 2^63 up show as negative in Lua: 2^64-1 becomes -1, and
// lua_touint64 turns it back.
void Lua::lua_pushuint64(lua_State* L, std::uint64_t n) { ::lua_pushinteger(L, static_cast<lua_Integer>(n)); }
void Lua::luacore_pushlstring(lua_State* L, const std::uint8_t* bytes, std::int32_t size) {
    ::lua_pushlstring(L, reinterpret_cast<const char*>(bytes), size > 0 ? static_cast<std::size_t>(size) : 0);
}
void Lua::lua_pushlightuserdata(lua_State* L, void* p) { ::lua_pushlightuserdata(L, p); }
void Lua::lua_pushcclosure(lua_State* L, lua_CFunction fn, int n) { ::lua_pushcclosure(L, fn, n); }

// 5. Values out and tests.
double (Lua::lua_tonumber)(lua_State* L, int index) { return ::lua_tonumberx(L, index, nullptr); }
bool Lua::lua_toboolean(lua_State* L, int index) { return ::lua_toboolean(L, index) != 0; }
// A number with an exact 64-bit integer value keeps its low 32 bits, so 4294967297 gives 1. Other
// numbers are truncated and clamped: 2.5 gives 2 and 1e300 gives 2147483647. Numeric strings are
// converted first; a value that is no number gives 0.
std::int32_t Lua::luacore_tointeger(lua_State* L, int index) {
    int isnum = 0;
    lua_Integer i = ::lua_tointegerx(L, index, &isnum);
    if (isnum) return static_cast<std::int32_t>(static_cast<std::uint32_t>(i));
    double d = ::lua_tonumberx(L, index, &isnum);
    return isnum ? TruncateSaturate<std::int32_t>(d) : 0;
}
// Integers wrap and other numbers clamp: -1 gives 4294967295, but -1.5 gives 0.
std::uint32_t Lua::luacore_touint(lua_State* L, int index) {
    int isnum = 0;
    lua_Integer i = ::lua_tointegerx(L, index, &isnum);
    if (isnum) return static_cast<std::uint32_t>(i);
    double d = ::lua_tonumberx(L, index, &isnum);
    return isnum ? TruncateSaturate<std::uint32_t>(d) : 0;
}
std::int64_t Lua::lua_toint64(lua_State* L, int index) {
    int isnum = 0;
    lua_Integer i = ::lua_tointegerx(L, index, &isnum);
    if (isnum) return i;
    double d = ::lua_tonumberx(L, index, &isnum);
    return isnum ? TruncateSaturate<std::int64_t>(d) : 0;
}
// A negative integer is read as its unsigned bits, undoing lua_pushuint64. A float such as 1e19
// does not fit a signed integer, so it takes the second path and comes out whole.
std::uint64_t Lua::lua_touint64(lua_State* L, int index) {
    int isnum = 0;
    lua_Integer i = ::lua_tointegerx(L, index, &isnum);
    if (isnum) return static_cast<std::uint64_t>(i);
    double d = ::lua_tonumberx(L, index, &isnum);
    return isnum ? TruncateSaturate<std::uint64_t>(d) : 0;
}
// Turns a number into a string in its stack slot, which confuses lua_next if the slot holds the
// key of a running traversal. The pointer is good while the string is still referenced from Lua.
const char* Lua::lua_tolstring(lua_State* L, int index, std::size_t* length) {
    return ::lua_tolstring(L, index, length);
}
const void* Lua::lua_topointer(lua_State* L, int index) { return ::lua_topointer(L, index); }
void* Lua::lua_touserdata(lua_State* L, int index) { return ::lua_touserdata(L, index); }
// Also true for strings that convert to a number, just as lua_isstring is true for numbers.
bool Lua::lua_isnumber(lua_State* L, int index) { return ::lua_isnumber(L, index) != 0; }
bool Lua::lua_isstring(lua_State* L, int index) { return ::lua_isstring(L, index) != 0; }
// Tests the integer subtype: 3 passes, while 3.0 and the string "3" do not.
bool Lua::lua_isinteger(lua_State* L, int index) { return ::lua_isinteger(L, index) != 0; }
bool Lua::lua_isint64(lua_State* L, int index) { return ::lua_isinteger(L, index) != 0; }
// Negative integers pass too, since that is how values from 2^63 up are stored.
bool Lua::lua_isuint64(lua_State* L, int index) { return ::lua_isinteger(L, index) != 0; }
// Compares bytes without converting: the number 5 does not equal the text "5". The lengths must
// match first, so zero bytes inside the string are compared like others.
bool Lua::luacore_is_eq_str(lua_State* L, int index, const char* text, std::int32_t length) {
    if (::lua_type(L, index) != LUA_TSTRING || length < 0) return false;
    std::size_t n = 0;
    const char* s = ::lua_tolstring(L, index, &n);
    return n == static_cast<std::size_t>(length) && std::memcmp(s, text, n) == 0;
}

// 6. Calls, loading and errors.
int (Lua::lua_pcall)(lua_State* L, int nArgs, int nResults, int errfunc) {
    return ::lua_pcallk(L, nArgs, nResults, errfunc, 0, nullptr);
}
// Pushes the error function and then the function to call. The caller pushes the arguments and
// passes the returned index to lua_pcall as errfunc; the error function stays below the results
// for the caller to remove.
int Lua::pcall_prepare(lua_State* L, int error_func_ref, int func_ref) {
    ::lua_rawgeti(L, LUA_REGISTRYINDEX, error_func_ref);
    int errfunc = ::lua_gettop(L);
    ::lua_rawgeti(L, LUA_REGISTRYINDEX, func_ref);
    return errfunc;
}
int Lua::luacoreL_loadbuffer(lua_State* L, const std::uint8_t* bytes, std::int32_t size, const char* name) {
    // Precompiled chunks are not verified by the engine: only text here.
    return luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes), size > 0 ? static_cast<std::size_t>(size) : 0,
                            name, "t");
}
// Accepts precompiled chunks as well as text. The engine does not verify bytecode and a malformed
// chunk can crash the process, so the caller answers for where the bytes come from.
int Lua::LoadTrustedBuffer(lua_State* L, const std::uint8_t* bytes, std::size_t size, const char* name) {
    return luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes), size, name, "bt");
}
int Lua::luaL_ref(lua_State* L, int index) { return ::luaL_ref(L, index); }
void Lua::luaL_unref(lua_State* L, int index, int r) { ::luaL_unref(L, index, r); }
void Lua::luaL_where(lua_State* L, int level) { ::luaL_where(L, level); }
// Creates the reference on the first call for a state and returns the same number afterwards, so
// callers must not release it with luaL_unref.
int Lua::get_error_func_ref(lua_State* L) {
    if (::lua_rawgetp(L, LUA_REGISTRYINDEX, &kErrorFuncKey) == LUA_TNUMBER) {
        int ref = static_cast<int>(::lua_tointegerx(L, -1, nullptr));
        ::lua_pop(L, 1);
        return ref;
    }
    ::lua_pop(L, 1);
    ::lua_pushcfunction(L, ErrorFunction);
    int ref = ::luaL_ref(L, LUA_REGISTRYINDEX);
    ::lua_pushinteger(L, ref);
    ::lua_rawsetp(L, LUA_REGISTRYINDEX, &kErrorFuncKey);
    return ref;
}
// The returned index is absolute, so it stays right as a function and its arguments are pushed
// above it.
int Lua::load_error_func(lua_State* L, int Ref) {
    ::lua_rawgeti(L, LUA_REGISTRYINDEX, Ref);
    return ::lua_gettop(L);
}
// Pushes package.searchers and returns 1, or pushes nothing and returns 0 when either table is
// absent. The reads are raw, so no metamethod runs.
int Lua::luacore_getloaders(lua_State* L) {
    ::lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    ::lua_pushliteral(L, "package");
    if (::lua_rawget(L, -2) == LUA_TTABLE) {
        ::lua_pushliteral(L, "searchers");
        if (::lua_rawget(L, -2) == LUA_TTABLE) {
            // The searchers table takes the slot of the globals table, and the pop then removes
            // package.
            ReplaceAt(L, -3);
            ::lua_pop(L, 1);
            return 1;
        }
        ::lua_pop(L, 1);
    }
    ::lua_pop(L, 2);
    return 0;
}
// Takes n up-values from the top. The function's address is rotated below them to become up-value
// 1, so a, b, fn turns into fn, a, b.
void Lua::luacore_pushhostfunction(lua_State* L, LuaHostFunction fn, int n) {
    ::lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
    ::lua_rotate(L, -(n + 1), 1);
    ::lua_pushcclosure(L, HostTrampoline, n + 1);
}
// Does not return, so the caller's frame is left at once. The message carries no position;
// luaL_where can supply one.
int Lua::luacore_error(lua_State* L, const char* message) {
    ::lua_pushstring(L, message);
    return ::lua_error(L);
}
int Lua::luacore_throw(lua_State* L) { return ::lua_error(L); }

// 7. Host objects.
void* Lua::luacore_tag() { return &kHostTag; }
// Returns 1 with the userdata on top, or 0 with the stack as it was; a cache reference that holds
// no table counts as a miss.
int Lua::luacore_tryget_cachedud(lua_State* L, std::int32_t key, int cache_ref) {
    if (::lua_rawgeti(L, LUA_REGISTRYINDEX, cache_ref) != LUA_TTABLE) {
        ::lua_pop(L, 1);
        return 0;
    }
    if (::lua_rawgeti(L, -1, key) != LUA_TUSERDATA) {
        ::lua_pop(L, 2);
        return 0;
    }
    RemoveAt(L, -2);
    return 1;
}
int Lua::gen_obj_indexer(lua_State* L) { return GenIndexer(L, IndexerKind::Object); }
int Lua::gen_obj_newindexer(lua_State* L) { return GenIndexer(L, IndexerKind::ObjectNew); }
int Lua::gen_cls_indexer(lua_State* L) { return GenIndexer(L, IndexerKind::Class); }
int Lua::gen_cls_newindexer(lua_State* L) { return GenIndexer(L, IndexerKind::ClassNew); }
void* Lua::luacore_pushstruct(lua_State* L, std::int32_t size, int meta_ref) {
    return PushStruct(L, size < 0 ? 0 : size, meta_ref);
}
// Structs carry the same header, so the magic is compared before the block is read as a HostObj;
// -1 means it is not a host object.
std::int32_t Lua::luacore_tohostobj_checked(lua_State* L, int index) {
    const UdHeader* h = OurUserdata(L, index);
    if (!h || h->magic != kHostObjMagic) return -1;
    return reinterpret_cast<const HostObj*>(h)->key;
}
// Reads the key without a check: the value at index must already be known to be a host object,
// since another type would give a null or unrelated pointer.
std::int32_t Lua::luacore_tohostobj(lua_State* L, int index) {
    return static_cast<const HostObj*>(::lua_touserdata(L, index))->key;
}
void Lua::luacore_pushhostobj(lua_State* L, std::int32_t key, int meta_ref, bool need_cache, int cache_ref) {
    auto* obj = static_cast<HostObj*>(::lua_newuserdatauv(L, sizeof(HostObj), 0));
    // The new block starts with undefined contents, so header and key are filled before the
    // metatable is attached.
    obj->header = {kHostObjMagic, meta_ref};
    obj->key = key;
    SetMetatableRef(L, meta_ref);
    // The lookup pushes a value even when it is no table, so with need_cache one pop below serves
    // both cases. Without a cache table the object is still pushed, just not remembered.
    if (need_cache && ::lua_rawgeti(L, LUA_REGISTRYINDEX, cache_ref) == LUA_TTABLE) {
        ::lua_pushvalue(L, -2);
        ::lua_rawseti(L, -2, key);
    }
    if (need_cache) ::lua_pop(L, 1);
}
// The field count just reserves space; a negative one counts as 0.
void Lua::luacore_pushhosttable(lua_State* L, std::int32_t field_count, int meta_ref) {
    ::lua_createtable(L, 0, field_count < 0 ? 0 : field_count);
    SetMetatableRef(L, meta_ref);
}

// 8. Packing into struct memory.
bool Lua::luacore_pack_int8_t(void* buf, std::int32_t offset, std::int8_t v) { return PackValues(buf, offset, {v}); }
bool Lua::luacore_pack_int16_t(void* buf, std::int32_t offset, std::int16_t v) { return PackValues(buf, offset, {v}); }
bool Lua::luacore_pack_int32_t(void* buf, std::int32_t offset, std::int32_t v) { return PackValues(buf, offset, {v}); }
bool Lua::luacore_pack_int64_t(void* buf, std::int32_t offset, std::int64_t v) { return PackValues(buf, offset, {v}); }
bool Lua::luacore_pack_float(void* buf, std::int32_t offset, float v) { return PackValues(buf, offset, {v}); }
bool Lua::luacore_pack_double(void* buf, std::int32_t offset, double v) { return PackValues(buf, offset, {v}); }
bool Lua::luacore_pack_float2(void* buf, std::int32_t offset, float f1, float f2) {
    return PackValues(buf, offset, {f1, f2});
}
bool Lua::luacore_pack_float3(void* buf, std::int32_t offset, float f1, float f2, float f3) {
    return PackValues(buf, offset, {f1, f2, f3});
}
bool Lua::luacore_pack_float4(void* buf, std::int32_t offset, float f1, float f2, float f3, float f4) {
    return PackValues(buf, offset, {f1, f2, f3, f4});
}
bool Lua::luacore_pack_float5(void* buf, std::int32_t offset, float f1, float f2, float f3, float f4, float f5) {
    return PackValues(buf, offset, {f1, f2, f3, f4, f5});
}
bool Lua::luacore_pack_float6(void* buf, std::int32_t offset, float f1, float f2, float f3, float f4, float f5,
                              float f6) {
    return PackValues(buf, offset, {f1, f2, f3, f4, f5, f6});
}
// Fills 16 bytes: flags, then the high 32 bits, then the low 64 bits of the number. A scale above
// 28 or a sign above 1 is refused before anything is written.
bool Lua::luacore_pack_decimal(void* buf, std::int32_t offset, const Decimal128& d) {
    if (d.Scale > 28 || d.Sign > 1) return false;
    unsigned char* p = StructMemory(buf, offset, 16);
    if (!p) return false;
    // The scale sits in bits 16 to 23 and the sign in bit 31: -1.25 has Lo 125, Scale 2 and Sign
    // 1, which gives 0x80020000.
    std::uint32_t flags = static_cast<std::uint32_t>(d.Scale) << 16 | (d.Sign ? 0x80000000u : 0u);
    StoreLittle(p, flags);
    StoreLittle(p + 4, d.Hi);
    StoreLittle(p + 8, d.Lo);
    return true;
}
bool Lua::luacore_unpack_int8_t(const void* buf, std::int32_t offset, std::int8_t* v) {
    return UnpackValues<std::int8_t>(buf, offset, v);
}
bool Lua::luacore_unpack_int16_t(const void* buf, std::int32_t offset, std::int16_t* v) {
    return UnpackValues<std::int16_t>(buf, offset, v);
}
bool Lua::luacore_unpack_int32_t(const void* buf, std::int32_t offset, std::int32_t* v) {
    return UnpackValues<std::int32_t>(buf, offset, v);
}
bool Lua::luacore_unpack_int64_t(const void* buf, std::int32_t offset, std::int64_t* v) {
    return UnpackValues<std::int64_t>(buf, offset, v);
}
bool Lua::luacore_unpack_float(const void* buf, std::int32_t offset, float* v) {
    return UnpackValues<float>(buf, offset, v);
}
bool Lua::luacore_unpack_double(const void* buf, std::int32_t offset, double* v) {
    return UnpackValues<double>(buf, offset, v);
}
bool Lua::luacore_unpack_float2(const void* buf, std::int32_t offset, float* f1, float* f2) {
    return UnpackValues<float>(buf, offset, f1, f2);
}
bool Lua::luacore_unpack_float3(const void* buf, std::int32_t offset, float* f1, float* f2, float* f3) {
    return UnpackValues<float>(buf, offset, f1, f2, f3);
}
bool Lua::luacore_unpack_float4(const void* buf, std::int32_t offset, float* f1, float* f2, float* f3, float* f4) {
    return UnpackValues<float>(buf, offset, f1, f2, f3, f4);
}
bool Lua::luacore_unpack_float5(const void* buf, std::int32_t offset, float* f1, float* f2, float* f3, float* f4,
                                float* f5) {
    return UnpackValues<float>(buf, offset, f1, f2, f3, f4, f5);
}
bool Lua::luacore_unpack_float6(const void* buf, std::int32_t offset, float* f1, float* f2, float* f3, float* f4,
                                float* f5, float* f6) {
    return UnpackValues<float>(buf, offset, f1, f2, f3, f4, f5, f6);
}
bool Lua::luacore_unpack_decimal(const void* buf, std::int32_t offset, std::uint8_t* scale, std::uint8_t* sign,
                                 std::uint32_t* hi, std::uint64_t* lo) {
    const unsigned char* p = StructMemory(const_cast<void*>(buf), offset, 16);
    if (!p) return false;
    // Reverses the flags of luacore_pack_decimal: 0x80020000 yields scale 2 and sign 1.
    auto flags = LoadLittle<std::uint32_t>(p);
    *scale = static_cast<std::uint8_t>(flags >> 16);
    *sign = (flags & 0x80000000u) ? 1 : 0;
    *hi = LoadLittle<std::uint32_t>(p + 4);
    *lo = LoadLittle<std::uint64_t>(p + 8);
    return true;
}

// Entries with a body of their own.
std::optional<std::string> (Lua::lua_tostring)(lua_State* L, int index) {
    std::size_t n = 0;
    const char* s = ::lua_tolstring(L, index, &n);
    // Null means the value is neither a string nor a number. An empty string gives an empty
    // result, not nullopt.
    if (!s) return std::nullopt;
    return std::string(s, n);
}
// Numbers give nullopt here, unlike in lua_tostring, so the stack slot is never converted.
std::optional<std::vector<std::uint8_t>> Lua::lua_tobytes(lua_State* L, int index) {
    if (::lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    std::size_t n = 0;
    const char* s = ::lua_tolstring(L, index, &n);
    if (!s) return std::nullopt;
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s),
                                     reinterpret_cast<const std::uint8_t*>(s) + n);
}
void Lua::lua_pushstdcallcfunction(lua_State* L, LuaHostFunction function, int n) {
    luacore_pushhostfunction(L, function, n);
}

}  // namespace LuaBase
