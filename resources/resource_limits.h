// Largest size, per kind of file, that the runtime reads from the download
// folder or an asset pack; a larger file is refused before any of it is read.
//
//   ResourceLimits::SetMaxBytes(FileKind::Bundle, 512ull << 20);
//   if (size > ResourceLimits::MaxBytes(FileKind::Manifest)) ...
//
// Defaults suit a mobile game; they are settings, reset with the process
// statics. Safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Runtime {

enum class FileKind {
    Code,        // procedure module and metadata images: 64 MiB
    CodeList,    // the list of metadata images: 1 MiB
    ScriptPack,  // 64 MiB
    Manifest,    // 64 MiB
    Bundle,      // 256 MiB
    Statement,   // signature statements: 64 KiB
    Other,       // any other resource file: 64 MiB
};

class ResourceLimits {
public:
    static std::uint64_t MaxBytes(FileKind kind);
    static void SetMaxBytes(FileKind kind, std::uint64_t bytes);
    static const char* KindName(FileKind kind);
    // "The file <path> holds N bytes, more than the limit of M for <kind>."
    static std::string TooLargeMessage(const std::string& path, std::uint64_t size, FileKind kind);
};

}  // namespace Corvane::Runtime
