// Files and folders: CreateFileA and the calls on file handles, and the name-based calls.
#include "qw_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qw::FileObject;
using qw::setError;

// The error for a failed call on host path p, telling a missing file from a missing folder.
DWORD pathError(int err, const std::string& p) {
    // ENOENT covers both a missing file and a missing folder on the way to it, while Windows has a
    // code for each, so the path itself has to be looked at.
    if (err == ENOENT) return qw::missingError(p);
    return qw::errnoToError(err);
}

// Turns a Windows name into a host path and sets the last error itself, so callers only return
// their failure value. The path is resolved first, so an error from that step is reported ahead of
// a bad character in the name.
bool resolveForName(LPCSTR name, std::string& host) {
    DWORD err;
    if (!qw::resolvePath(name, host, &err)) {
        setError(err);
        return false;
    }
    if (qw::hasInvalidNameChars(name)) {
        setError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

// Sets the error on a failed lookup, so callers can return at once.
std::shared_ptr<FileObject> fileOf(HANDLE h) {
    auto f = qw::handleAs<FileObject>(h);
    if (!f) setError(ERROR_INVALID_HANDLE);
    return f;
}

// A file without the owner's write bit is read-only, as FILE_ATTRIBUTE_READONLY on Windows: nothing
// writes, truncates, replaces or deletes it, root included (so the mode bits, not access()).
bool readOnly(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR); }

// Tells regular files from pipes, terminals and devices. This decides whether a handle can be
// positioned and whether ReadFile goes on after a short read. If fstat fails, the answer is no.
bool isDisk(const FileObject& f) {
    struct stat st;
    return fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode);
}

// A rename changes the folder, not the file, so the folder has to be synced for the new name to
// survive a power loss. Failure is ignored, since the move itself is already done. For "/a" the
// slash is at 0 and the folder is "/", not an empty string.
void syncParentDir(const std::string& host) {
    size_t slash = host.find_last_of('/');
    std::string dir = slash == 0 ? "/" : host.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

// Checks the name and the existing file first, to give the error codes Windows programs expect,
// then opens, truncates if asked and registers the handle. The last error is set on success too,
// because callers read it to learn whether the file was there before.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    (void)dwShareMode;
    (void)lpSecurityAttributes;
    (void)hTemplateFile;
    std::string host;
    if (!resolveForName(lpFileName, host)) return INVALID_HANDLE_VALUE;

    // With neither access bit the file is opened read-only, but canRead stays false, so the handle
    // serves for size or type queries while ReadFile refuses it.
    bool rd = dwDesiredAccess & GENERIC_READ, wr = dwDesiredAccess & GENERIC_WRITE;
    int flags = O_CLOEXEC | (rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY);
    switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    // O_TRUNC is left out on purpose; the emptying is done further down, on the open descriptor.
    case CREATE_ALWAYS: flags |= O_CREAT; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
        if (!wr) {
            setError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        break;
    default: setError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    // This answer is kept for later: it decides the creation mode, whether CREATE_ALWAYS has to
    // truncate, and whether ERROR_ALREADY_EXISTS is reported.
    bool existed = stat(host.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        // Windows opens no folder through CreateFile without backup semantics.
        setError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Comes before the read-only test, so CREATE_NEW on a read-only file reports that it exists. A
    // file that appears after this test is still caught by O_EXCL in the open below.
    if (existed && dwCreationDisposition == CREATE_NEW) {
        setError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    // CREATE_ALWAYS is refused even without write access, because it would empty the file.
    if (existed && readOnly(st) && (wr || dwCreationDisposition == CREATE_ALWAYS)) {
        setError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (qw::faultInjected("open", host)) return INVALID_HANDLE_VALUE;

    // The mode applies only to a file made by this open, and only to later opens: a new file
    // created with 0444 can still be written through this first handle.
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) && !existed ? 0444 : 0666;
    int fd = open(host.c_str(), flags, mode);
    if (fd < 0) {
        setError(errno == EEXIST ? ERROR_FILE_EXISTS : pathError(errno, host));
        return INVALID_HANDLE_VALUE;
    }
    struct stat fst;
    // The earlier test looked at the name; this one looks at what was really opened, since the
    // name may have changed in between and a folder can be opened for reading.
    if (fstat(fd, &fst) == 0 && S_ISDIR(fst.st_mode)) {
        close(fd);
        setError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Truncate only once the open has succeeded, so a refused open leaves the file alone.
    if ((dwCreationDisposition == CREATE_ALWAYS && existed) || dwCreationDisposition == TRUNCATE_EXISTING) {
        // Pipes and devices have no length to cut, so they are skipped. A descriptor opened
        // without write access makes ftruncate fail with EBADF or EINVAL, which is reported as
        // access denied.
        if (S_ISREG(fst.st_mode) && ftruncate(fd, 0) != 0) {
            int e = errno;
            close(fd);
            setError(e == EBADF || e == EINVAL ? ERROR_ACCESS_DENIED : qw::errnoToError(e));
            return INVALID_HANDLE_VALUE;
        }
    }

    auto f = std::make_shared<FileObject>();
    f->fd = fd;
    f->canRead = rd;
    f->canWrite = wr;
    f->hostPath = host;
    HANDLE h = qw::handleAdd(f);
    bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    // Done last, so that nothing after it can overwrite the code. ERROR_ALREADY_EXISTS comes with
    // a valid handle here and is no failure.
    setError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
    // Cleared before any check, so that an early failure never leaves an old count with the
    // caller.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto f = fileOf(hFile);
    if (!f) return FALSE;
    // Overlapped calls are not supported. A null buffer is accepted only when no bytes are asked
    // for.
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Standard input takes this way even when it is redirected, so its UTF-8 is converted to GBK
    // as well; other handles pass their bytes through unchanged.
    if (f->stdIndex == 0) {
        DWORD got = 0;
        BOOL ok = qw::consoleRead(*f, lpBuffer, nNumberOfBytesToRead, &got);
        if (lpNumberOfBytesRead) *lpNumberOfBytesRead = got;
        return ok;
    }
    if (!f->canRead && f->stdIndex < 0) {
        setError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!f->hostPath.empty() && qw::faultInjected("read", f->hostPath)) return FALSE;
    DWORD total = 0;
    char* p = (char*)lpBuffer;
    // A disk file is read until the buffer is full or the file ends. Asking for 100 bytes of a
    // 60-byte file reads 60, then 0, and returns TRUE with 60. At the end of the file the result
    // is TRUE with 0, which is how Windows programs recognise it.
    while (total < nNumberOfBytesToRead) {
        ssize_t r = read(f->fd, p + total, nNumberOfBytesToRead - total);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Bytes read before the error are in the buffer and the file position has moved past
            // them, so they are reported despite the failure.
            if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
            setError(qw::errnoToError(errno));
            return FALSE;
        }
        if (r == 0) break;
        total += (DWORD)r;
        if (!isDisk(*f)) break;  // a pipe returns what it has, as on Windows
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    auto f = fileOf(hFile);
    if (!f) return FALSE;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Standard output and error are converted from GBK to UTF-8, redirected or not.
    if (f->stdIndex == 1 || f->stdIndex == 2) {
        DWORD put = 0;
        BOOL ok = qw::consoleWrite(*f, lpBuffer, nNumberOfBytesToWrite, &put);
        if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = put;
        return ok;
    }
    if (!f->canWrite && f->stdIndex < 0) {
        setError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!f->hostPath.empty() && qw::faultInjected("write", f->hostPath)) return FALSE;
    DWORD total = 0;
    const char* p = (const char*)lpBuffer;
    // A pipe may take 4096 of 10000 bytes; the loop then offers the other 5904, so success means
    // that all of it was accepted. With a length of 0 nothing is written, and the file is not
    // shortened.
    while (total < nNumberOfBytesToWrite) {
        ssize_t r = write(f->fd, p + total, nNumberOfBytesToWrite - total);
        if (r < 0) {
            if (errno == EINTR) continue;
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
            setError(qw::errnoToError(errno));
            return FALSE;
        }
        total += (DWORD)r;
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
    return TRUE;
}

// Works out the target as a 64-bit position first and moves only when it passes the checks, so a
// refused call leaves the position alone.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    auto f = fileOf(hFile);
    if (!f) return INVALID_SET_FILE_POINTER;
    if (!isDisk(*f)) {
        setError(ERROR_INVALID_FUNCTION);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part, the two halves form one signed 64-bit distance and the low half must not
    // be sign-extended: high -1 and low 0xFFFFFFF6 give -10. Without it, the low part alone is
    // signed, so -10 is passed directly.
    int64_t dist = lpDistanceToMoveHigh
                       ? (int64_t)(((uint64_t)(uint32_t)*lpDistanceToMoveHigh << 32) | (uint32_t)lDistanceToMove)
                       : (int64_t)lDistanceToMove;
    int64_t base;
    if (dwMoveMethod == FILE_BEGIN) {
        base = 0;
    } else if (dwMoveMethod == FILE_CURRENT) {
        base = lseek(f->fd, 0, SEEK_CUR);
    } else if (dwMoveMethod == FILE_END) {
        struct stat st;
        base = fstat(f->fd, &st) == 0 ? st.st_size : -1;
    } else {
        setError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (base < 0) {
        setError(qw::errnoToError(errno));
        return INVALID_SET_FILE_POINTER;
    }
    int64_t target = base + dist;
    // Moving -101 from the end of a 100-byte file gives -1 and is refused. A target beyond the end
    // is allowed; the file grows only when something is written there or SetEndOfFile is called.
    if (target < 0) {
        setError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the caller can receive only 32 bits, and 0xFFFFFFFF is the failure
    // value, so 0xFFFFFFFE is the last position that can be given back.
    if (!lpDistanceToMoveHigh && target > 0xFFFFFFFELL) {
        setError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (qw::faultInjected("seek", f->hostPath)) return INVALID_SET_FILE_POINTER;
    if (lseek(f->fd, (off_t)target, SEEK_SET) < 0) {
        setError(qw::errnoToError(errno));
        return INVALID_SET_FILE_POINTER;
    }
    // The position is returned in two halves: 0x100000005 gives 1 here and 5 as the return value.
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = (LONG)(uint32_t)((uint64_t)target >> 32);
    // A low part of 0xFFFFFFFF is a valid position only when the error says so.
    if ((DWORD)target == INVALID_SET_FILE_POINTER) setError(NO_ERROR);
    return (DWORD)target;
}

// Makes the current position the end of the file, so callers set it with SetFilePointer first.
// Position 10 in a 100-byte file cuts it to 10 bytes; position 200 extends it, and the new part
// reads as zeros.
BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    auto f = fileOf(hFile);
    if (!f) return FALSE;
    if (!f->canWrite || !isDisk(*f)) {
        setError(f->canWrite ? ERROR_INVALID_FUNCTION : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (qw::faultInjected("setend", f->hostPath)) return FALSE;
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(f->fd, pos) != 0) {
        setError(qw::errnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    auto f = fileOf(hFile);
    if (!f) return INVALID_FILE_SIZE;
    struct stat st;
    if (fstat(f->fd, &st) != 0) {
        setError(qw::errnoToError(errno));
        return INVALID_FILE_SIZE;
    }
    // Pipes and terminals have no stored length and are reported as 0.
    uint64_t size = S_ISREG(st.st_mode) ? (uint64_t)st.st_size : 0;
    if (lpFileSizeHigh) *lpFileSizeHigh = (DWORD)(size >> 32);
    // A size whose low half is 0xFFFFFFFF looks like a failure, so the error is cleared to let the
    // caller tell the two apart.
    if ((DWORD)size == INVALID_FILE_SIZE) setError(NO_ERROR);
    return (DWORD)size;
}

DWORD WINAPI GetFileType(HANDLE hFile) {
    auto f = qw::handleAs<FileObject>(hFile);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) {
        setError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    // FILE_TYPE_UNKNOWN is returned for a failure and also for other kinds of file; only the last
    // error separates them. Standard handles are judged by what they are connected to, so
    // redirected output can be a disk file or a pipe.
    setError(NO_ERROR);
    if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

// fsync returns once the kernel has passed the file's data on to the device, so this call can be
// slow.
BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    auto f = fileOf(hFile);
    if (!f) return FALSE;
    if (f->stdIndex >= 0) return TRUE;  // console and pipe output is unbuffered here
    if (qw::faultInjected("flush", f->hostPath)) return FALSE;
    if (fsync(f->fd) != 0) {
        setError(qw::errnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    auto obj = qw::handleGet(hObject);
    auto f = std::dynamic_pointer_cast<FileObject>(obj);
    if (!f) {
        // Find handles are closed with FindClose only, as on Windows.
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (f->stdIndex >= 0) return TRUE;  // the standard streams stay open for the process
    // The handle leaves the table before the descriptor is closed. In the other order, another
    // thread could look it up and use a number the kernel had already given to a new file.
    qw::handleRemove(hObject);
    // The handle is gone either way; an injected or real failure is still reported.
    bool faulted = qw::faultInjected("close", f->hostPath);
    int fd = f->fd;
    // Others may still hold a shared pointer to this object; with -1 in place they no longer find
    // the old number in it.
    f->fd = -1;
    // The descriptor is closed even when a fault was injected, so a test of the failure path does
    // not use up descriptors. The injected error is then kept rather than replaced by one from
    // close.
    if (close(fd) != 0 && !faulted) {
        setError(qw::errnoToError(errno));
        return FALSE;
    }
    return faulted ? FALSE : TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    std::string host;
    if (!resolveForName(lpFileName, host)) return FALSE;
    struct stat st;
    // lstat looks at a symbolic link itself, as unlink does: a link to a folder or to a read-only
    // file can be deleted, and its target stays.
    if (lstat(host.c_str(), &st) != 0) {
        setError(pathError(errno, host));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || readOnly(st)) {
        // Folders and read-only files are not deleted by DeleteFile.
        setError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (qw::faultInjected("delete", host)) return FALSE;
    if (unlink(host.c_str()) != 0) {
        setError(pathError(errno, host));
        return FALSE;
    }
    return TRUE;
}

// Both names are checked first, then a rename does the move. Of the flags, only
// MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH are looked at. A move to another file
// system fails, as rename cannot do it and no copy is made instead.
BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    std::string from, to;
    if (!resolveForName(lpExistingFileName, from) || !resolveForName(lpNewFileName, to)) return FALSE;
    struct stat sf, st;
    if (lstat(from.c_str(), &sf) != 0) {
        setError(pathError(errno, from));
        return FALSE;
    }
    bool destExists = lstat(to.c_str(), &st) == 0;
    // Two names with the same device and inode are one file, as when a file is moved to its own
    // name. That is no conflict, so the move needs no replace flag.
    bool sameFile = destExists && sf.st_dev == st.st_dev && sf.st_ino == st.st_ino;
    if (destExists && !sameFile) {
        if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
            setError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // A folder neither replaces anything nor is replaced, and a read-only target is protected
        // even with the replace flag.
        if (S_ISDIR(st.st_mode) || S_ISDIR(sf.st_mode) || readOnly(st)) {
            setError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (qw::faultInjected("move", from)) return FALSE;
    int r;
    if (dwFlags & MOVEFILE_REPLACE_EXISTING || sameFile) {
        r = rename(from.c_str(), to.c_str());  // atomic replacement
    } else {
        // The target may have appeared since the lstat above. RENAME_NOREPLACE makes the kernel
        // refuse it with EEXIST rather than overwrite it.
        r = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        // link leaves EEXIST in errno when the target exists, and the mapping below uses it.
        // Folders cannot be hard-linked, so they use plain rename, which replaces at most an empty
        // folder.
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // File systems without RENAME_NOREPLACE: a hard link refuses an existing target too.
            if (!S_ISDIR(sf.st_mode) && link(from.c_str(), to.c_str()) == 0) r = unlink(from.c_str());
            else if (S_ISDIR(sf.st_mode)) r = rename(from.c_str(), to.c_str());
            else r = -1;
        }
    }
    if (r != 0) {
        // errno is saved because the lookups below may change it. ENOENT can concern either name,
        // so the target's folder is tested first and the source only after it.
        int e = errno;
        if (e == EEXIST) setError(ERROR_ALREADY_EXISTS);
        else if (e == ENOENT) setError(qw::missingError(to) == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND : qw::missingError(from));
        else setError(qw::errnoToError(e));
        return FALSE;
    }
    if (dwFlags & MOVEFILE_WRITE_THROUGH) syncParentDir(to);
    return TRUE;
}

// Without flags an existing target is refused with ERROR_ALREADY_EXISTS, unless both names mean
// the same file.
BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    return MoveFileExA(lpExistingFileName, lpNewFileName, 0);
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    std::string from, to;
    if (!resolveForName(lpExistingFileName, from) || !resolveForName(lpNewFileName, to)) return FALSE;
    struct stat sf;
    if (stat(from.c_str(), &sf) != 0) {
        setError(pathError(errno, from));
        return FALSE;
    }
    if (S_ISDIR(sf.st_mode)) {
        setError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat st;
    if (stat(to.c_str(), &st) == 0) {
        if (bFailIfExists) {
            setError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // Copying a file onto itself must be refused here: opening the target with O_TRUNC would
        // empty the source before its first byte was read.
        if (S_ISDIR(st.st_mode) || readOnly(st) || (sf.st_dev == st.st_dev && sf.st_ino == st.st_ino)) {
            setError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (qw::faultInjected("open", from) || qw::faultInjected("write", to)) return FALSE;
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setError(pathError(errno, from));
        return FALSE;
    }
    // O_EXCL repeats the bFailIfExists test inside the open, for a target that appeared in the
    // meantime. A new copy takes the source's permission bits, less the umask, so a read-only
    // source gives a read-only copy; an existing target keeps its own.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (bFailIfExists ? O_EXCL : 0),
                   sf.st_mode & 0777);
    if (out < 0) {
        // Saved before close, which may change errno.
        int e = errno;
        close(in);
        setError(e == EEXIST ? ERROR_FILE_EXISTS : pathError(e, to));
        return FALSE;
    }
    char buf[65536];
    bool ok = true;
    int err = 0;
    for (;;) {
        ssize_t r = read(in, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r < 0) { ok = false; err = errno; }
            break;
        }
        // One block may need several writes, so done moves on by what each of them accepted.
        for (ssize_t done = 0; done < r;) {
            ssize_t w = write(out, buf + done, (size_t)(r - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) { ok = false; err = errno; break; }
            done += w;
        }
        if (!ok) break;
    }
    close(in);
    // Some file systems report a failed write only at close, so its result counts as well. An
    // earlier error is kept, as it is the cause.
    if (close(out) != 0 && ok) { ok = false; err = errno; }
    if (!ok) {
        unlink(to.c_str());  // no half-copied file is left behind
        setError(qw::errnoToError(err));
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    std::string host;
    DWORD err;
    if (!qw::resolvePath(lpFileName, host, &err)) {
        setError(err);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st;
    // stat follows a symbolic link; when the target is missing, lstat describes the link itself,
    // so a dangling link still counts as existing.
    if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) {
        setError(pathError(errno, host));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Unlike readOnly, this also marks folders without the owner's write bit.
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    std::string base = host.substr(host.find_last_of('/') + 1);
    // A leading dot stands for the hidden attribute, but "." and ".." are not hidden. A file
    // ".cfg" with mode 0444 gets archive, read-only and hidden.
    if (base.size() > 1 && base[0] == '.' && base != "..") a |= FILE_ATTRIBUTE_HIDDEN;
    return a;
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    std::string host;
    if (!resolveForName(lpFileName, host)) return FALSE;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        setError(pathError(errno, host));
        return FALSE;
    }
    // Only a file's read-only attribute has a meaning here; the others are accepted and not kept.
    if (!S_ISREG(st.st_mode)) return TRUE;
    // Setting read-only clears all three write bits, 0664 to 0444. Removing it gives back the
    // owner's bit alone, 0444 to 0644, so the group's write bit does not return.
    mode_t mode = st.st_mode & 07777;
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY) mode &= ~(mode_t)0222;
    else mode |= S_IWUSR;
    // chmod is left out when nothing changes, so a caller who may not change the mode still
    // succeeds if the file is already as asked.
    if (mode != (st.st_mode & 07777) && chmod(host.c_str(), mode) != 0) {
        setError(qw::errnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    (void)lpSecurityAttributes;
    std::string host;
    if (!resolveForName(lpPathName, host)) return FALSE;
    if (mkdir(host.c_str(), 0777) != 0) {
        int e = errno;
        // For mkdir, ENOENT means that a folder above the new one is missing, hence the path
        // error. Only the last folder of the path is created.
        setError(e == EEXIST ? ERROR_ALREADY_EXISTS : e == ENOENT ? ERROR_PATH_NOT_FOUND : qw::errnoToError(e));
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
    std::string host;
    if (!resolveForName(lpPathName, host)) return FALSE;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) {
        setError(pathError(errno, host));
        return FALSE;
    }
    // lstat does not follow links, so a symbolic link to a folder is refused here too.
    if (!S_ISDIR(st.st_mode)) {
        setError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (qw::faultInjected("delete", host)) return FALSE;
    if (rmdir(host.c_str()) != 0) {
        // rmdir may report a folder that still has entries as EEXIST, which elsewhere means that a
        // name is taken, so it gets its own code here.
        setError(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : qw::errnoToError(errno));
        return FALSE;
    }
    return TRUE;
}
