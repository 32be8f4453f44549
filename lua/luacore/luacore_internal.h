// Shared pieces of the luacore library: the layout of the userdata it makes,
// struct memory checks and the indexer factories. Internal to lua/luacore.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdint>
#include <bit>
#include <cstring>

namespace luacore_detail {

constexpr std::uint32_t kHostObjMagic = 0x4A424F48;  // "HOBJ"
constexpr std::uint32_t kStructMagic = 0x54435453;   // "STCT"

// Every userdata the library makes starts with this header.
struct UdHeader {
    std::uint32_t magic;
    std::int32_t metaRef;
};
struct HostObj {
    UdHeader header;
    std::int32_t key;
};
// A struct's memory follows its header; 16 bytes keep it aligned.
struct StructHeader {
    UdHeader header;
    std::uint32_t size;
    std::uint32_t pad;
};
static_assert(sizeof(StructHeader) == 16);

// The header of a userdata this library made, or null.
inline const UdHeader* OurUserdata(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) < sizeof(UdHeader)) return nullptr;
    const auto* h = static_cast<const UdHeader*>(lua_touserdata(L, index));
    return h->magic == kHostObjMagic || h->magic == kStructMagic ? h : nullptr;
}

// Address of [offset, offset + width) inside the struct whose memory is buf,
// or null when that range is not inside it.
inline unsigned char* StructMemory(void* buf, std::int32_t offset, std::int64_t width) {
    if (!buf || offset < 0) return nullptr;
    auto* h = reinterpret_cast<StructHeader*>(static_cast<unsigned char*>(buf) - sizeof(StructHeader));
    if (h->header.magic != kStructMagic) return nullptr;
    if (static_cast<std::int64_t>(offset) + width > static_cast<std::int64_t>(h->size)) return nullptr;
    return static_cast<unsigned char*>(buf) + offset;
}

template <class T>
void StoreLittle(unsigned char* p, T v) {
    static_assert(std::endian::native == std::endian::little, "struct memory is little-endian");
    std::memcpy(p, &v, sizeof v);
}
template <class T>
T LoadLittle(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void RemoveAt(lua_State* L, int index) {
    lua_rotate(L, index, -1);
    lua_settop(L, -2);
}
inline void ReplaceAt(lua_State* L, int index) {
    lua_copy(L, -1, index);
    lua_settop(L, -2);
}

// Gives the value on top the metatable registry[metaRef] (none for a
// reference that holds no table).
inline void SetMetatableRef(lua_State* L, int metaRef) {
    if (metaRef == LUA_NOREF || metaRef == LUA_REFNIL) return;
    if (lua_rawgeti(L, LUA_REGISTRYINDEX, metaRef) == LUA_TTABLE) lua_setmetatable(L, -2);
    else lua_settop(L, -2);
}

void* PushStruct(lua_State* L, std::int32_t size, int metaRef);

enum class IndexerKind { Object, ObjectNew, Class, ClassNew };
int GenIndexer(lua_State* L, IndexerKind kind);

}  // namespace luacore_detail
