// Directory listings with Windows wildcards, sorted as NTFS sorts them.
#include "qw_internal.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// Lists a folder as a snapshot: FindFirstFileA splits the path into folder and pattern, resolves
// the folder to a host path, reads it to the end, keeps the names that match, sorts them and
// stores the records in a FindObject behind a new handle. FindNextFileA only moves an index along
// that stored list, so files created or deleted in the meantime do not change a running search.
// Matching works on whole GBK characters, while sorting uses UTF-16 keys made from the host's
// UTF-8 names. FindClose takes the object out of the handle table, which frees the list once no
// call still holds it.
struct FindObject : qw::KObject {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

// One character of a GBK string: one byte, or a lead byte with its trail byte.
std::vector<std::string> gbkChars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t len = qw::gbkCharLen(s.data(), i, s.size());
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

bool sameChar(const std::string& a, const std::string& b) {
    // Folding stops at single bytes because a GBK trail byte can have the value of an ASCII
    // letter; folding it would make two different characters equal.
    if (a.size() == 1 && b.size() == 1) return upperAscii(a[0]) == upperAscii(b[0]);
    return a == b;  // double-byte characters compare exactly
}

// '*' any run, '?' one character; a ".*" at the end of the pattern also matches a name
// without an extension (so "*.*" lists everything), as Windows does.
bool matchFrom(const std::vector<std::string>& p, size_t pi, const std::vector<std::string>& n, size_t ni) {
    while (pi < p.size()) {
        const std::string& c = p[pi];
        if (c == "*") {
            while (pi + 1 < p.size() && p[pi + 1] == "*") ++pi;
            if (pi + 1 == p.size()) return true;
            // k also takes the value n.size(), so the star may swallow the whole rest and leave
            // the remaining pattern to match nothing. "a*.*" against "abc" fails at k = 1 and 2,
            // then succeeds at k = 3 through the ".*" rule below.
            for (size_t k = ni; k <= n.size(); ++k)
                if (matchFrom(p, pi + 1, n, k)) return true;
            return false;
        }
        // Must come before the next check, which rejects any pattern left over once the name is
        // used up. With "readme.*" and "readme", ni is 6 and pi stands on the dot, so the name
        // matches.
        if (c == "." && ni == n.size() && pi + 2 == p.size() && p[pi + 1] == "*") return true;
        if (ni == n.size()) return false;
        if (c != "?" && !sameChar(c, n[ni])) return false;
        ++pi;
        ++ni;
    }
    return ni == n.size();
}

// The first call only measures and the second converts. An empty name or a failed conversion gives
// an empty key, which sorts first within its group. Letters outside a-z keep their case.
std::u16string sortKey(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::u16string w((size_t)(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), (LPWSTR)w.data(), n);
    for (char16_t& c : w)
        if (c >= u'a' && c <= u'z') c = (char16_t)(c - 32);
    return w;
}

void fill(WIN32_FIND_DATAA& fd, const std::string& gbkName, const struct stat& st) {
    memset(&fd, 0, sizeof fd);
    fd.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Looks at the owner's write bit alone, not at whether this process may write the file.
    if (!(st.st_mode & S_IWUSR)) fd.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (gbkName.size() > 1 && gbkName[0] == '.' && gbkName != "..") fd.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    fd.ftCreationTime = qw::toFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    fd.ftLastAccessTime = qw::toFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    fd.ftLastWriteTime = qw::toFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) {
        // The size is split into two 32-bit halves: 5368709120 bytes give high 1 and low
        // 1073741824. Anything but a regular file keeps the zeros from memset.
        fd.nFileSizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
        fd.nFileSizeLow = (DWORD)st.st_size;
    }
    size_t n = std::min(gbkName.size(), sizeof fd.cFileName - 1);
    memcpy(fd.cFileName, gbkName.data(), n);
    fd.cFileName[n] = 0;
}

}  // namespace

bool qw_wildcard_match(const char* pattern, const char* name) {
    return matchFrom(gbkChars(pattern), 0, gbkChars(name), 0);
}

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    if (!lpFileName || !lpFindFileData) {
        qw::setError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string dir, pattern;
    qw::splitLastComponent(lpFileName, dir, pattern);
    if (pattern.empty()) {
        // "folder\" names no entries.
        qw::setError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string hostDir;
    DWORD err;
    // A bare pattern such as "*.txt" leaves dir empty, and resolvePath refuses an empty path, so
    // "." stands in for the current folder.
    if (!qw::resolvePath(dir.empty() ? "." : dir.c_str(), hostDir, &err)) {
        qw::setError(err);
        return INVALID_HANDLE_VALUE;
    }
    DIR* d = opendir(hostDir.c_str());
    if (!d) {
        // errnoToError would turn ENOENT into ERROR_FILE_NOT_FOUND, but here it is the folder that
        // is missing; that code is kept for a folder where nothing matches.
        qw::setError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : qw::errnoToError(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct Item {
        std::u16string key;
        bool dot;
        WIN32_FIND_DATAA data;
    };
    std::vector<Item> items;
    bool root = hostDir == "/";
    std::vector<std::string> pat = gbkChars(pattern);
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        bool dot = name == "." || name == "..";
        if (dot && root) continue;  // a drive's root has no "." and ".."
        std::string gbk = qw::utf8ToGbk(name.data(), name.size(), nullptr);
        if (!matchFrom(pat, 0, gbkChars(gbk), 0)) continue;
        std::string full = hostDir + (root ? "" : "/") + name;
        struct stat st;
        // stat follows links, so a link is listed with its target's type and size. For a dangling
        // link lstat describes the link itself; an entry that fails both, such as one deleted
        // since readdir, is left out.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
        // The key comes from the UTF-8 name, because in the GBK form characters without a GBK code
        // have already become '?' and could no longer be told apart.
        Item it{sortKey(name), dot, {}};
        fill(it.data, gbk, st);
        items.push_back(std::move(it));
    }
    closedir(d);
    if (items.empty()) {
        qw::setError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // "." and ".." come first, then names in upper-case code unit order.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.dot != b.dot) return a.dot;
        return a.key < b.key;
    });
    auto f = std::make_shared<FindObject>();
    for (Item& it : items) f->entries.push_back(it.data);
    *lpFindFileData = f->entries[0];
    // Entry 0 has just been handed out, so FindNextFileA continues with entry 1.
    f->next = 1;
    qw::setError(ERROR_SUCCESS);
    return qw::handleAdd(f);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    auto f = qw::handleAs<FindObject>(hFindFile);
    if (!f || !lpFindFileData) {
        qw::setError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Reaching the end leaves the handle open and the index in place, so further calls report the
    // same error until FindClose.
    if (f->next >= f->entries.size()) {
        qw::setError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = f->entries[f->next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
    // The typed lookup also refuses live handles of other kinds, so a file handle passed here
    // stays in the table.
    if (!qw::handleAs<FindObject>(hFindFile)) {
        qw::setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    qw::handleRemove(hFindFile);
    return TRUE;
}
