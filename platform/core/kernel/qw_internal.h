// Shared inside the kernel part of the layer: handle table, errors, text and path helpers.
#pragma once

#include "qw_hooks.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qw {

// ---- handles -------------------------------------------------------------------------
struct KObject {
    virtual ~KObject() = default;
};

HANDLE handleAdd(std::shared_ptr<KObject> obj);
std::shared_ptr<KObject> handleGet(HANDLE h);
// Takes the object out of the table; null when h names nothing.
std::shared_ptr<KObject> handleRemove(HANDLE h);

template <class T>
std::shared_ptr<T> handleAs(HANDLE h) {
    return std::dynamic_pointer_cast<T>(handleGet(h));
}

// An open file, pipe or console stream.
struct FileObject : KObject {
    int fd = -1;
    bool ownsFd = true;
    bool canRead = false;
    bool canWrite = false;
    int stdIndex = -1;     // 0, 1, 2 for the standard handles
    std::string hostPath;  // empty for the standard handles
    std::mutex lock;       // console conversion state below
    std::string outPending;  // GBK lead byte waiting for its trail byte
    std::string inRaw;       // UTF-8 bytes read but not yet a whole character
    std::string inQueue;     // GBK bytes ready for the reader
    ~FileObject() override;
};

// ---- errors --------------------------------------------------------------------------
void setError(DWORD e);
DWORD errnoToError(int err);
// ERROR_FILE_NOT_FOUND when the folder of hostPath exists, else ERROR_PATH_NOT_FOUND.
DWORD missingError(const std::string& hostPath);
// Calls the fault hook; true when the operation must fail (the error is then set).
bool faultInjected(const char* op, const std::string& hostPath);

// ---- text ----------------------------------------------------------------------------
// GBK -> UTF-8. Invalid bytes become '?'. With `stream`, an incomplete lead byte at the end
// is not converted and its count is returned in *keep.
std::string gbkToUtf8(const char* s, size_t n, bool* lossy, bool stream = false, size_t* keep = nullptr);
// UTF-8 -> GBK. Invalid or unrepresentable characters become `replacement`.
std::string utf8ToGbk(const char* s, size_t n, bool* lossy, const char* replacement = "?",
                      bool stream = false, size_t* keep = nullptr);
bool isGbkLead(unsigned char c);
// Length of the GBK character at s[i] (1 or 2) within n bytes.
size_t gbkCharLen(const char* s, size_t i, size_t n);

// ---- paths ---------------------------------------------------------------------------
// Windows path (GBK) -> host path (UTF-8), resolved case-insensitively where needed.
// False with *err set for a path that names no place (unknown drive, empty path).
bool resolvePath(const char* winPath, std::string& host, DWORD* err);
// True when the name holds characters that Windows never allows in a file name.
bool hasInvalidNameChars(const char* winPath);
// Splits off the last component of a GBK path at a character boundary: "a\b\c*" -> "a\b\", "c*".
void splitLastComponent(const char* winPath, std::string& dir, std::string& name);
std::string hostCwd();
std::string selfExePath();
// Copies s into a caller's buffer with the usual Windows size rules; returns the result.
DWORD copyOut(const std::string& s, LPSTR buf, DWORD size);
FILETIME toFileTime(int64_t sec, long nsec);

// ---- console -------------------------------------------------------------------------
bool consoleWrite(FileObject& f, const void* data, DWORD n, DWORD* written);
bool consoleRead(FileObject& f, void* data, DWORD n, DWORD* got);

}  // namespace qw
