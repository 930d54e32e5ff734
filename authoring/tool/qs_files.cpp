/*
 * Moves zero-terminated texts through Win32 file handles, turns count texts into numbers, replaces
 * files by way of a temporary one and takes paths apart. A replacement runs Begin, then writes
 * through handle(), then Commit; handle_ and temp_ record how far it got, and discard() undoes
 * what they still name. WithExtension relies on FileNameOffset to tell a dot in the file name from
 * one in a folder name.
 */
#include "qs_files.h"

#include <climits>
#include <cstring>

bool WriteText(HANDLE file, const char* text) {
    if (!text) text = "";
    DWORD n = (DWORD)strlen(text) + 1;
    DWORD put = 0;
    return WriteFile(file, text, n, &put, nullptr) && put == n;
}

bool ReadText(HANDLE file, char* out) {
    for (int i = 0; i < 1024; ++i) {
        char c = 0;
        DWORD got = 0;
        if (!ReadFile(file, &c, 1, &got, nullptr) || got != 1) {
            out[i] = 0;
            return false;
        }
        out[i] = c;
        if (c == 0) return true;
    }
    // 1024 bytes without a terminator: what follows them is read as the next text, as
    // before, but this one must not run on past the buffer.
    out[1023] = 0;
    return false;
}

int32_t ParseCount(const char* text) {
    if (!text) return 0;
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Holding the value at 2147483648 after each digit keeps a long run of digits from
        // overflowing and still lets -2147483648 through; a positive value is cut to 2147483647 at
        // the end.
        if (v > (int64_t)INT_MAX + 1) v = (int64_t)INT_MAX + 1;
    }
    if (negative) return (int32_t)-v;
    return v > INT_MAX ? INT_MAX : (int32_t)v;
}

uint32_t BytesLeft(HANDLE file) {
    DWORD size = GetFileSize(file, nullptr);
    DWORD pos = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    if (size == INVALID_FILE_SIZE || pos == INVALID_SET_FILE_POINTER || pos >= size) return 0;
    return size - pos;
}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::Begin(const char* path) {
    discard();
    path_ = path ? path : "";
    DWORD attributes = GetFileAttributesA(path_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    temp_ = path_ + ".tmp";
    handle_ = CreateFileA(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE || !handle_) {
        handle_ = INVALID_HANDLE_VALUE;
        temp_.clear();
        return false;
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    bool ok = FlushFileBuffers(handle_) != 0;
    // The handle was opened without sharing, so it must be closed before the move. If a step
    // fails, handle_ is already reset and discard() has just the temporary file to delete.
    ok = CloseHandle(handle_) != 0 && ok;
    handle_ = INVALID_HANDLE_VALUE;
    ok = ok && MoveFileExA(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) {
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

void ReplacingFile::discard() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!temp_.empty()) DeleteFileA(temp_.c_str());
    temp_.clear();
}

size_t FileNameOffset(const char* path) {
    size_t at = 0;
    for (size_t i = 0; path[i];) {
        unsigned char c = (unsigned char)path[i];
        // Testing path[i + 1] keeps a lead byte at the very end from carrying the index past the
        // terminator.
        if (c >= 0x81 && c <= 0xFE && path[i + 1]) {
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/') at = i + 1;
        ++i;
    }
    return at;
}

std::string WithExtension(const char* path, const char* extension) {
    std::string p = path ? path : "";
    size_t name = FileNameOffset(p.c_str());
    size_t dot = p.find_last_of('.');
    // In `a.b\file` the last dot is at 1 and the name starts at 4, so nothing is cut.
    if (dot != std::string::npos && dot > name) p.erase(dot);
    return p + extension;
}
