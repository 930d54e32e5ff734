// A file opened through the Win32 calls, closed when it goes out of scope.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class QM_File {
public:
    QM_File() = default;
    explicit QM_File(HANDLE h) : h_(h) {}
    ~QM_File() { close(); }
    QM_File(const QM_File&) = delete;
    QM_File& operator=(const QM_File&) = delete;
    QM_File(QM_File&& o) noexcept : h_(o.h_) { o.h_ = INVALID_HANDLE_VALUE; }

    static QM_File openRead(const char* path) {
        return QM_File(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    static QM_File create(const char* path) {
        return QM_File(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    static QM_File openUpdate(const char* path) {
        return QM_File(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE handle() const { return h_; }

    // Reads exactly n bytes; false on error or a short read.
    bool read(void* buf, uint32_t n) {
        DWORD got = 0;
        return ok() && ReadFile(h_, buf, n, &got, nullptr) && got == n;
    }
    // Writes exactly n bytes; false on error or a short write.
    bool write(const void* buf, uint32_t n) {
        DWORD put = 0;
        return ok() && WriteFile(h_, buf, n, &put, nullptr) && put == n;
    }
    bool seek(uint32_t offset) {
        return ok() && SetFilePointer(h_, (LONG)offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
    }
    // Size of the file, or -1 when it cannot be told (or is 4 GiB or more).
    int64_t size() const {
        if (!ok()) return -1;
        DWORD high = 0;
        DWORD low = GetFileSize(h_, &high);
        if (low == INVALID_FILE_SIZE || high != 0) return -1;
        return low;
    }
    bool flush() { return ok() && FlushFileBuffers(h_); }
    bool close() {
        bool r = true;
        if (ok()) r = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return r;
    }

    // The whole file, or false when it cannot be read completely.
    static bool readAll(const char* path, std::vector<uint8_t>& out) {
        QM_File f = openRead(path);
        int64_t n = f.size();
        if (n < 0) return false;
        out.resize((size_t)n);
        return n == 0 || f.read(out.data(), (uint32_t)n);
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};
