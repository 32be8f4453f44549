// The pack indexer over arbitrary bytes: every stored entry starts inside the
// pack, names lie inside it, and malformed packs end with the known errors only.
#include <cstdint>
#include <cstdlib>

#include "loading/lua_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Corvane::Runtime::Bytes;
    using Corvane::Runtime::LuaCache;
    auto pack = std::make_shared<const Bytes>(data, data + size);
    const std::uint8_t* begin = pack->data();
    try {
        LuaCache::IndexPack(pack, [&](std::string_view name, const LuaCache::LuaFileInfo& info) {
            const auto* n = reinterpret_cast<const std::uint8_t*>(name.data());
            if (n < begin || n + name.size() > begin + pack->size()) std::abort();
            if (info.start < 4 || static_cast<std::size_t>(info.start) > pack->size() || info.length < 0) std::abort();
            if (info.data != pack.get()) std::abort();
        });
    } catch (const Corvane::Platform::IOException&) {
    } catch (const Corvane::Platform::FormatException&) {
    } catch (const Corvane::Platform::ArgumentOutOfRangeException&) {
    }
    return 0;
}
