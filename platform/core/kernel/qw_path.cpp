// Windows paths (GBK, '\', drive Z:) to host paths (UTF-8, '/') and back, with the
// case-insensitive lookup Windows file systems give.
#include "qw_internal.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace qw {
namespace {

// Translates Windows paths to host paths and back, and builds the current-directory, module-name
// and temp-folder calls on top of that. resolvePath is the core: it cuts the GBK text into
// components, converts each to UTF-8 and walks down from the root, falling back to a search that
// ignores ASCII case where the exact name does not exist. qw_windows_path goes the other way
// without touching the components. Cutting must happen while the text is still GBK and by whole
// characters, because a trail byte can have the value of a backslash. The current directory is the
// process's own, asked for again at each use.
bool isSep(char c) { return c == '\\' || c == '/'; }

bool asciiIEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
        if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The entry of dir whose name equals want ignoring ASCII case (UTF-8 never hides ASCII
// bytes inside a multibyte character, so folding bytes is safe here). Several matches:
// the byte-wise smallest, so the choice does not depend on readdir order.
bool findCaseInsensitive(const std::string& dir, const std::string& want, std::string& found) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool any = false;
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // The comparison with found makes the result the smallest match seen so far, so the loop
        // has to read the whole folder and cannot stop at the first hit.
        if (asciiIEqual(name, want) && (!any || name < found)) {
            found = name;
            any = true;
        }
    }
    closedir(d);
    return any;
}

// Splits a GBK path into components at '\' and '/' that stand between characters.
std::vector<std::string> splitGbk(const char* s, size_t n) {
    // Empty parts are kept: "\a\\b" gives "", "a", "" and "b", and a trailing separator adds a
    // last "". resolvePath skips them.
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i < n;) {
        size_t len = gbkCharLen(s, i, n);
        if (len == 1 && isSep(s[i])) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.append(s + i, len);
        }
        i += len;
    }
    parts.push_back(cur);
    return parts;
}

}  // namespace

std::string hostCwd() {
    std::vector<char> buf(PATH_MAX);
    // ERANGE means the buffer is too small, so it doubles and tries again. Any other failure, such
    // as a current directory that has been deleted, falls back to the root.
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::string selfExePath() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        ssize_t r = readlink("/proc/self/exe", buf.data(), buf.size());
        if (r < 0) return {};
        // readlink neither terminates the text nor reports truncation, so a result that fills the
        // buffer may have been cut and is read again with twice the room.
        if ((size_t)r < buf.size()) return std::string(buf.data(), (size_t)r);
        buf.resize(buf.size() * 2);
    }
}

bool hasInvalidNameChars(const char* winPath) {
    size_t n = strlen(winPath);
    for (size_t i = 0; i < n;) {
        // Stepping by characters keeps a trail byte with the value of '|' from being taken for a
        // forbidden character.
        size_t len = gbkCharLen(winPath, i, n);
        if (len == 1) {
            char c = winPath[i];
            if (c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"' || (unsigned char)c < 0x20)
                return true;
            // Only the colon after a drive letter's position passes: "Z:a" is accepted, "ab:c" is
            // not.
            if (c == ':' && i != 1) return true;
        }
        i += len;
    }
    return false;
}

void splitLastComponent(const char* winPath, std::string& dir, std::string& name) {
    size_t n = strlen(winPath), cut = 0;
    for (size_t i = 0; i < n;) {
        size_t len = gbkCharLen(winPath, i, n);
        // The cut falls after the last separator or the drive colon, so "Z:*.txt" gives "Z:" and
        // "*.txt". With neither, dir is empty; with a trailing separator, name is empty.
        if (len == 1 && (isSep(winPath[i]) || (i == 1 && winPath[1] == ':'))) cut = i + 1;
        i += len;
    }
    dir.assign(winPath, cut);
    name.assign(winPath + cut, n - cut);
}

bool resolvePath(const char* winPath, std::string& host, DWORD* err) {
    if (!winPath || !*winPath) {
        if (err) *err = ERROR_PATH_NOT_FOUND;
        return false;
    }
    const char* p = winPath;
    size_t n = strlen(p);
    bool absolute = false;
    if (n >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
        if (p[0] != 'Z' && p[0] != 'z') {
            // Only Z: exists; it is the host's root.
            if (err) *err = ERROR_PATH_NOT_FOUND;
            return false;
        }
        p += 2;
        n -= 2;
        // "Z:name" without a separator is relative, as is "Z:" alone, which yields the current
        // directory.
        absolute = n > 0 && isSep(p[0]);
    } else {
        absolute = isSep(p[0]);
    }

    std::vector<std::string> comps;  // UTF-8
    if (!absolute) {
        std::string cwd = hostCwd();
        size_t start = 0;
        while (start < cwd.size()) {
            size_t e = cwd.find('/', start);
            if (e == std::string::npos) e = cwd.size();
            if (e > start) comps.push_back(cwd.substr(start, e - start));
            start = e + 1;
        }
    }
    size_t fixedPrefix = comps.size();  // the current directory exists exactly as it is
    for (const std::string& part : splitGbk(p, n)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // ".." drops the previous component as text, without asking the file system, so after
            // a symbolic link it returns to the folder holding the link and not to the target's
            // parent. At the root it does nothing.
            if (!comps.empty()) comps.pop_back();
            // Once ".." climbs into the current directory, the positions it frees must be looked
            // up again. From /home/u, "..\DATA" lowers the prefix from 2 to 1, so DATA at index 1
            // is still searched for without regard to case.
            fixedPrefix = std::min(fixedPrefix, comps.size());
            continue;
        }
        comps.push_back(gbkToUtf8(part.data(), part.size(), nullptr));
    }

    std::string cur;
    bool missing = false;
    for (size_t i = 0; i < comps.size(); ++i) {
        std::string next = cur + "/" + comps[i];
        // After the first missing component nothing below it can exist, so the rest is appended as
        // spelled. This is how a file about to be created gets its host path.
        if (!missing && i >= fixedPrefix) {
            struct stat st;
            // lstat lets a dangling link count as present, so its exact name wins over another
            // name differing only in case.
            if (lstat(next.c_str(), &st) != 0) {
                std::string found;
                if (findCaseInsensitive(cur.empty() ? "/" : cur, comps[i], found)) next = cur + "/" + found;
                else missing = true;
            }
        }
        cur = next;
    }
    host = cur.empty() ? "/" : cur;
    // Success means only that the path could be translated; whether anything exists there shows in
    // the caller's own file call.
    return true;
}

DWORD copyOut(const std::string& s, LPSTR buf, DWORD size) {
    // For the 7 characters of "Z:\tmp\", a size of 8 copies them and returns 7. A size of 7 copies
    // nothing and returns 8, the room needed with the terminator, as does a null buffer.
    if (!buf || size <= s.size()) return (DWORD)s.size() + 1;
    memcpy(buf, s.c_str(), s.size() + 1);
    return (DWORD)s.size();
}

// The added seconds span 1601 to 1970, so sec 0 gives 116444736000000000 ticks. The sum needs 64
// bits before it is split into the two halves.
FILETIME toFileTime(int64_t sec, long nsec) {
    // 100 ns ticks since 1601-01-01.
    uint64_t t = (uint64_t)(sec + 11644473600LL) * 10000000ULL + (uint64_t)(nsec / 100);
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)t;
    ft.dwHighDateTime = (DWORD)(t >> 32);
    return ft;
}

}  // namespace qw

std::string qw_host_path(const char* windowsPath) {
    std::string host;
    // An empty result stands for a path that names no place; the reason is dropped.
    if (!qw::resolvePath(windowsPath, host, nullptr)) return {};
    return host;
}

std::string qw_windows_path(const std::string& hostPath) {
    std::string abs = !hostPath.empty() && hostPath[0] == '/' ? hostPath : qw::hostCwd() + "/" + hostPath;
    std::string out = "Z:";
    for (size_t i = 0; i < abs.size(); ++i) {
        if (abs[i] == '/') {
            // Writes one backslash for a run of slashes, so "//a//b" becomes "Z:\a\b".
            if (out.back() != '\\') out += '\\';
        } else {
            out += abs[i];
        }
    }
    // The length test spares the root, whose "Z:\" is exactly 3 long; every other path loses its
    // trailing backslash.
    if (out.size() > 3 && out.back() == '\\') out.pop_back();
    // Converting comes last because in UTF-8 a '/' byte is always a real separator, while a
    // finished GBK text may hold backslash values inside characters.
    return qw::utf8ToGbk(out.data(), out.size(), nullptr);
}

// ---- current directory, module, temp folder ---------------------------------------------

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    return qw::copyOut(qw_windows_path(qw::hostCwd()), lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    std::string host;
    DWORD err;
    if (!qw::resolvePath(lpPathName, host, &err)) {
        qw::setError(err);
        return FALSE;
    }
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        // ENOENT alone does not tell whether the last folder or one above it is missing, so
        // missingError checks the parent.
        qw::setError(errno == ENOENT ? qw::missingError(host) : qw::errnoToError(errno));
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        qw::setError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (chdir(host.c_str()) != 0) {
        qw::setError(qw::errnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

namespace {
int moduleAnchor;  // its address is the module handle of the program
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    HMODULE self = (HMODULE)&moduleAnchor;
    if (!lpModuleName) return self;
    // The program's own name, with or without ".exe", names the program.
    std::string exe = qw::selfExePath();
    // Without a slash, find_last_of returns npos and adding 1 wraps to 0, so the whole string is
    // kept.
    std::string base = exe.substr(exe.find_last_of('/') + 1);
    std::string dir, gbkName;
    qw::splitLastComponent(lpModuleName, dir, gbkName);  // split while still GBK
    std::string name = qw::gbkToUtf8(gbkName.data(), gbkName.size(), nullptr);
    auto ieq = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return tolower((unsigned char)x) == tolower((unsigned char)y);
               });
    };
    // The folder part of the argument is ignored: for a program called demo, "DEMO", "demo.exe"
    // and "Z:\x\Demo.EXE" all match.
    if (ieq(name, base) || ieq(name, base + ".exe")) return self;
    qw::setError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    // Besides null, the only handle accepted is the address of moduleAnchor.
    if (hModule && hModule != GetModuleHandleA(nullptr)) {
        qw::setError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string path = qw_windows_path(qw::selfExePath());
    if (!lpFilename || nSize == 0) {
        qw::setError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Equality already counts as too small because the terminator needs a byte: a 20-byte path
    // with nSize 20 is cut to 19 and returns 20. nSize is at least 1 here, so nSize - 1 cannot
    // wrap.
    if (path.size() >= nSize) {
        // Truncated and terminated, returning nSize, as Windows does since Vista.
        memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = 0;
        qw::setError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    memcpy(lpFilename, path.c_str(), path.size() + 1);
    return (DWORD)path.size();
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    std::string dir = "/tmp";
    for (const char* var : {"TMPDIR", "TMP", "TEMP"}) {
        const char* v = getenv(var);
        struct stat st;
        // A variable counts only if it holds an absolute host path to an existing folder;
        // otherwise the next one is tried, and /tmp remains if none fits.
        if (v && v[0] == '/' && stat(v, &st) == 0 && S_ISDIR(st.st_mode)) {
            dir = v;
            break;
        }
    }
    std::string win = qw_windows_path(dir);
    // qw_windows_path strips the trailing backslash except at the root, so it is added here only
    // where it is absent.
    if (win.back() != '\\') win += '\\';
    return qw::copyOut(win, lpBuffer, nBufferLength);
}
