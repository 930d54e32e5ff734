// File primitives of the tool: zero-terminated texts, counts written as decimal texts,
// files replaced only once their new content is complete, and file names cut from paths.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Writes the text and its terminating zero byte; false when not every byte was written.
bool WriteText(HANDLE file, const char* text);

// Reads single bytes into a 1024-byte buffer until a zero byte is stored (true), the file
// ends (false) or 1024 bytes came without one (false; the text is then cut to 1023 bytes).
// The buffer always ends up terminated.
bool ReadText(HANDLE file, char* out);

// The value of a text's leading decimal digits after an optional sign (none gives 0),
// held to the 32-bit range.
int32_t ParseCount(const char* text);

// Bytes between the file position and the end of the file.
uint32_t BytesLeft(HANDLE file);

// A file written beside its destination and moved over it on Commit, so a failure while
// writing leaves the old file as it was. Without Commit the new content is thrown away.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file beside `path`; false when it cannot be created, or when `path`
    // is a read-only file or a folder, which opening it for writing would refuse too.
    bool Begin(const char* path);
    HANDLE handle() const { return handle_; }
    // Flushes, closes and moves the new file over the destination.
    bool Commit();

private:
    void discard();

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::string path_;
    std::string temp_;
};

// Offset of the file name in a path: just after its last backslash (or slash). Double-byte
// characters of code page 936 are stepped over whole, since their second byte may be a
// backslash.
size_t FileNameOffset(const char* path);
// The path with the extension of its file name (from the name's last dot, unless the dot
// starts the name) replaced by `extension`.
std::string WithExtension(const char* path, const char* extension);
