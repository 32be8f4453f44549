// Plain value structures to bytes and back through one cached block of
// unmanaged memory (grown in steps of 4096 bytes).
//
//   auto bytes = Utility::Marshal::StructureToBytes(header);
//   Header h = Utility::Marshal::BytesToStructure<Header>(&bytes);
//
// A size other than the structure's copies the smaller of the two and fills
// the rest with zeros. Errors (Exception): "Ensure size is invalid.",
// "Structure size is invalid.", "Result is invalid.", "Start index is invalid.",
// "Result length is not enough.", "Buffer is invalid.", "Buffer length is not
// enough.". Main thread only (the block is not guarded).
#pragma once

#include <cstring>
#include <type_traits>

#include "helpers/utility_byte.h"

namespace Corvane::Runtime::Utility {

class Marshal {
public:
    static constexpr int BlockSize = 4096;

    static int CachedHGlobalSize();
    static void EnsureCachedHGlobalSize(int ensureSize);
    static void FreeCachedHGlobal();
    // The cached block (null when none).
    static std::uint8_t* CachedHGlobal();

    template <class T>
    static ByteArray StructureToBytes(const T& structure) {
        return StructureToBytes(structure, static_cast<int>(sizeof(T)));
    }
    template <class T>
    static ByteArray StructureToBytes(const T& structure, int structureSize) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (structureSize < 0) throw Platform::Exception("Structure size is invalid.");
        ByteArray result(static_cast<std::size_t>(structureSize));
        CopyOut(&structure, sizeof(T), structureSize, result.data());
        return result;
    }
    template <class T>
    static void StructureToBytes(const T& structure, ByteArray* result, int startIndex = 0) {
        StructureToBytes(structure, static_cast<int>(sizeof(T)), result, startIndex);
    }
    template <class T>
    static void StructureToBytes(const T& structure, int structureSize, ByteArray* result, int startIndex = 0) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (structureSize < 0) throw Platform::Exception("Structure size is invalid.");
        if (!result) throw Platform::Exception("Result is invalid.");
        if (startIndex < 0) throw Platform::Exception("Start index is invalid.");
        if (static_cast<long long>(startIndex) + structureSize > static_cast<long long>(result->size()))
            throw Platform::Exception("Result length is not enough.");
        CopyOut(&structure, sizeof(T), structureSize, result->data() + startIndex);
    }

    template <class T>
    static T BytesToStructure(const ByteArray* buffer, int startIndex = 0) {
        return BytesToStructure<T>(static_cast<int>(sizeof(T)), buffer, startIndex);
    }
    template <class T>
    static T BytesToStructure(int structureSize, const ByteArray* buffer, int startIndex = 0) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>);
        if (structureSize < 0) throw Platform::Exception("Structure size is invalid.");
        if (!buffer) throw Platform::Exception("Buffer is invalid.");
        if (startIndex < 0) throw Platform::Exception("Start index is invalid.");
        if (static_cast<long long>(startIndex) + structureSize > static_cast<long long>(buffer->size()))
            throw Platform::Exception("Buffer length is not enough.");
        T out{};
        CopyIn(buffer->data() + startIndex, structureSize, &out, sizeof(T));
        return out;
    }

private:
    // structure -> block (zero-filled past the structure) -> size bytes of output.
    static void CopyOut(const void* structure, std::size_t typeSize, int structureSize, std::uint8_t* out);
    // size bytes of input -> block -> structure (zero-filled past the input).
    static void CopyIn(const std::uint8_t* in, int structureSize, void* structure, std::size_t typeSize);
};

}  // namespace Corvane::Runtime::Utility
