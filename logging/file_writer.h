// A log file: each written text is ended with "\n" and pushed to the file at
// once. The file is created readable and writable by its owner only, and a
// link in the file's own place is not followed. The first failed write or
// flush closes the writer; later writes do nothing.
//
//   FileWriter w;  if (w.OpenFile("Logs/2024_01_01/Log_x.log")) w.Write("line");
//
// Not locked: the owner serialises its calls. Never throws.
#pragma once

#include <string>
#include <string_view>

namespace Corvane::Runtime {

class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter() { Shutdown(); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Creates or truncates the file; false on any failure.
    bool OpenFile(const std::string& path);
    // The same for a file named inside an open folder (no link followed).
    bool OpenFileAt(int dirFd, const std::string& name);
    // Nothing for an empty or white-space-only text; else text + "\n", flushed.
    void Write(std::string_view msg);
    void Flush();
    // Closes the file, swallowing failures.
    void Shutdown();
    bool IsOpen() const { return _fStream >= 0; }

private:
    int _fStream = -1;
    // Bytes not yet handed to the file (only between a write and its flush).
    std::string _writer;
};

}  // namespace Corvane::Runtime
