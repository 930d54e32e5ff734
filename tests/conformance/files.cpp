// Files and folders: listing, opening dispositions, moving, sizes and error codes.
#include "conformance.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A new empty folder under the temporary path, removed with what it holds.
struct TempFolder {
    std::string path;
    TempFolder() {
        char tmp[MAX_PATH];
        DWORD n = GetTempPathA(sizeof tmp, tmp);
        std::string base(tmp, n < sizeof tmp ? n : 0);
        if (!base.empty() && base.back() != '\\') base += '\\';
        for (int i = 0; i < 100 && path.empty(); i++) {
            char name[64];
            snprintf(name, sizeof name, "qwcf%lu_%d", (unsigned long)GetTickCount(), i);
            if (CreateDirectoryA((base + name).c_str(), nullptr)) path = base + name;
        }
    }
    std::string at(const char* name) const { return path + "\\" + name; }
    bool file(const char* name, const char* content) {
        HANDLE h = CreateFileA(at(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD done = 0;
        BOOL ok = WriteFile(h, content, (DWORD)strlen(content), &done, nullptr);
        CloseHandle(h);
        return ok && done == strlen(content);
    }
    ~TempFolder() {
        if (!path.empty()) removeTree(path);
    }
    static void removeTree(const std::string& dir) {
        WIN32_FIND_DATAA fd;
        HANDLE f = FindFirstFileA((dir + "\\*").c_str(), &fd);
        if (f != INVALID_HANDLE_VALUE) {
            do {
                if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, "..")) continue;
                std::string p = dir + "\\" + fd.cFileName;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    removeTree(p);
                } else {
                    SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileA(p.c_str());
                }
            } while (FindNextFileA(f, &fd));
            FindClose(f);
        }
        RemoveDirectoryA(dir.c_str());
    }
};

std::vector<std::string> list(const std::string& pattern, DWORD* error) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    SetLastError(0);
    HANDLE f = FindFirstFileA(pattern.c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return names;
    }
    do names.push_back(fd.cFileName);
    while (FindNextFileA(f, &fd));
    *error = GetLastError();
    FindClose(f);
    return names;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& n : v) s += n + "|";
    return s;
}

std::string readAll(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    char buf[256];
    DWORD n = 0;
    ReadFile(h, buf, sizeof buf, &n, nullptr);
    CloseHandle(h);
    return std::string(buf, n);
}

}  // namespace

QW_CASE(files, find_lists_dot_entries_first_then_names_ignoring_case) {
    TempFolder t;
    CHECK(!t.path.empty());
    CHECK(t.file("b.txt", "bb"));
    CHECK(t.file("C.dat", "c"));
    CHECK(t.file("ab.txt", "ab"));
    CHECK(t.file("A.txt", "a-long"));
    CHECK(CreateDirectoryA(t.at("dir").c_str(), nullptr));
    DWORD err = 0;
    std::vector<std::string> all = list(t.at("*.*"), &err);
    CHECK_EQ(err, ERROR_NO_MORE_FILES);
    CHECK(joined(all) == ".|..|A.txt|ab.txt|b.txt|C.dat|dir|");

    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA(t.at("A.TXT").c_str(), &fd);  // names match ignoring case
    CHECK(f != INVALID_HANDLE_VALUE);
    if (f != INVALID_HANDLE_VALUE) {
        CHECK(strcmp(fd.cFileName, "A.txt") == 0);  // reported as stored
        CHECK_EQ(fd.nFileSizeLow, 6);
        CHECK_EQ(fd.nFileSizeHigh, 0);
        CHECK((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0);
        CHECK(!FindNextFileA(f, &fd));
        CHECK_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        FindClose(f);
    }
    f = FindFirstFileA(t.at("dir").c_str(), &fd);
    CHECK(f != INVALID_HANDLE_VALUE);
    if (f != INVALID_HANDLE_VALUE) {
        CHECK((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        FindClose(f);
    }
}

QW_CASE(files, find_wildcards_and_not_found_codes) {
    TempFolder t;
    for (const char* n : {"b.txt", "C.dat", "ab.txt", "A.txt", "abc.txt"}) CHECK(t.file(n, "x"));
    struct {
        const char* pattern;
        const char* want;
        DWORD error;
    } cases[] = {
        {"*.txt", "A.txt|ab.txt|abc.txt|b.txt|", ERROR_NO_MORE_FILES},
        {"?.txt", "A.txt|b.txt|", ERROR_NO_MORE_FILES},
        {"a*", "A.txt|ab.txt|abc.txt|", ERROR_NO_MORE_FILES},
        {"AB?.TXT", "abc.txt|", ERROR_NO_MORE_FILES},
        {"*.DAT", "C.dat|", ERROR_NO_MORE_FILES},
        {"*.none", "", ERROR_FILE_NOT_FOUND},
        {"missing.txt", "", ERROR_FILE_NOT_FOUND},
        {"nodir\\*", "", ERROR_PATH_NOT_FOUND},
    };
    for (auto& c : cases) {
        DWORD err = 0;
        std::string got = joined(list(t.at(c.pattern), &err));
        if (!CHECK(got == c.want)) printf("  pattern %s gave %s\n", c.pattern, got.c_str());
        CHECK_EQ(err, c.error);
    }
}

QW_CASE(files, createfile_dispositions_and_last_error) {
    TempFolder t;
    CHECK(t.file("old.txt", "keep me"));
    const DWORD kAny = 0xFFFFFFFF;  // success codes Windows leaves unspecified
    struct {
        const char* name;
        DWORD disposition;
        bool opens;
        DWORD error;
        const char* contentAfter;  // nullptr: the file must not exist afterwards
    } cases[] = {
        {"old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "keep me"},
        {"new1.txt", CREATE_NEW, true, kAny, ""},
        {"old.txt", OPEN_EXISTING, true, kAny, "keep me"},
        {"none.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"nodir\\x.txt", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND, nullptr},
        {"old.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "keep me"},
        {"new2.txt", OPEN_ALWAYS, true, 0, ""},
        {"none.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"old.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},  // emptied
        {"new3.txt", CREATE_ALWAYS, true, 0, ""},
        {"nodir\\y.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
    };
    for (auto& c : cases) {
        SetLastError(12345);
        HANDLE h = CreateFileA(t.at(c.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD err = GetLastError();
        bool ok = CHECK_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (c.error != kAny) ok = CHECK_EQ(err, c.error) && ok;
        if (!ok) printf("  %s, disposition %lu\n", c.name, (unsigned long)c.disposition);
        if (c.contentAfter) CHECK(readAll(t.at(c.name)) == c.contentAfter);
        else CHECK_EQ(GetFileAttributesA(t.at(c.name).c_str()), INVALID_FILE_ATTRIBUTES);
    }

    CHECK(t.file("trunc.txt", "123456"));
    HANDLE h = CreateFileA(t.at("trunc.txt").c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
    CHECK(h != INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) {
        CHECK_EQ(GetFileSize(h, nullptr), 0);
        CloseHandle(h);
    }
}

QW_CASE(files, movefileex_replaces_only_when_asked) {
    TempFolder t;
    CHECK(t.file("from.txt", "new content"));
    CHECK(t.file("to.txt", "old"));
    std::string from = t.at("from.txt"), to = t.at("to.txt");
    CHECK(!MoveFileExA(from.c_str(), to.c_str(), 0));
    CHECK_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CHECK(readAll(to) == "old");
    CHECK(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
    CHECK(readAll(to) == "new content");
    CHECK_EQ(GetFileAttributesA(from.c_str()), INVALID_FILE_ATTRIBUTES);
    CHECK_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    CHECK(!MoveFileExA(from.c_str(), t.at("other.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    CHECK_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A plain rename to a free name.
    CHECK(MoveFileExA(to.c_str(), t.at("renamed.txt").c_str(), 0));
    CHECK(readAll(t.at("renamed.txt")) == "new content");
}

// A read-only file is read, renamed and listed, but nothing writes, replaces or deletes it.
QW_CASE(files, read_only_files_refuse_writing_replacing_and_deleting) {
    TempFolder t;
    CHECK(t.file("ro.txt", "kept"));
    CHECK(t.file("from.txt", "new"));
    std::string ro = t.at("ro.txt"), from = t.at("from.txt");
    CHECK(SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY));
    DWORD a = GetFileAttributesA(ro.c_str());
    CHECK(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY));
    CHECK_EQ(GetFileAttributesA(from.c_str()) & FILE_ATTRIBUTE_READONLY, 0);
    // wine keeps the attribute as the Unix mode bits, which root passes: a process of root's
    // writes the file there, unlike on Windows, where nobody does.
    HANDLE probe = CreateFileA(ro.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        CHECK(qw_under_wine());
        printf("note: the read-only attribute is not kept for this user\n");
        return;
    }
    struct {
        DWORD access, disposition;
    } opens[] = {{GENERIC_WRITE, OPEN_EXISTING},
                 {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
                 {GENERIC_WRITE, CREATE_ALWAYS},
                 {GENERIC_WRITE, TRUNCATE_EXISTING}};
    for (auto& o : opens) {
        SetLastError(0);
        HANDLE h = CreateFileA(ro.c_str(), o.access, 0, nullptr, o.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        CHECK(h == INVALID_HANDLE_VALUE);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        CHECK_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    SetLastError(0);
    CHECK(!MoveFileExA(from.c_str(), ro.c_str(), MOVEFILE_REPLACE_EXISTING));
    CHECK_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CHECK(!MoveFileA(from.c_str(), ro.c_str()));
    CHECK_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CHECK(!CopyFileA(from.c_str(), ro.c_str(), FALSE));
    CHECK_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CHECK(!DeleteFileA(ro.c_str()));
    CHECK_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CHECK(readAll(ro) == "kept");
    CHECK(readAll(from) == "new");

    // Renaming one is allowed and keeps the attribute; cleared, it can go.
    std::string moved = t.at("moved.txt");
    CHECK(MoveFileA(ro.c_str(), moved.c_str()));
    CHECK(GetFileAttributesA(moved.c_str()) & FILE_ATTRIBUTE_READONLY);
    CHECK(SetFileAttributesA(moved.c_str(), FILE_ATTRIBUTE_NORMAL));
    CHECK_EQ(GetFileAttributesA(moved.c_str()) & FILE_ATTRIBUTE_READONLY, 0);
    CHECK(DeleteFileA(moved.c_str()));
}

QW_CASE(files, file_pointer_end_of_file_and_size) {
    TempFolder t;
    CHECK(t.file("data.bin", "0123456789"));
    HANDLE h = CreateFileA(t.at("data.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    CHECK(h != INVALID_HANDLE_VALUE);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD high = 77;
    CHECK_EQ(GetFileSize(h, &high), 10);
    CHECK_EQ(high, 0);
    struct {
        LONG move;
        DWORD method;
        DWORD want;
    } moves[] = {{4, FILE_BEGIN, 4}, {3, FILE_CURRENT, 7}, {-2, FILE_CURRENT, 5}, {0, FILE_END, 10},
                 {-10, FILE_END, 0}, {25, FILE_BEGIN, 25}};
    for (auto& m : moves) CHECK_EQ(SetFilePointer(h, m.move, nullptr, m.method), m.want);
    SetFilePointer(h, 5, nullptr, FILE_BEGIN);
    CHECK_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    CHECK_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    CHECK_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5);  // a failed seek leaves the pointer

    SetFilePointer(h, 4, nullptr, FILE_BEGIN);
    CHECK(SetEndOfFile(h));
    CHECK_EQ(GetFileSize(h, nullptr), 4);
    CHECK_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 4);
    SetFilePointer(h, 8, nullptr, FILE_BEGIN);  // growing fills with zeros
    CHECK(SetEndOfFile(h));
    CHECK_EQ(GetFileSize(h, nullptr), 8);
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    char buf[16];
    DWORD n = 0;
    CHECK(ReadFile(h, buf, sizeof buf, &n, nullptr));
    CHECK_EQ(n, 8);
    CHECK(memcmp(buf, "0123\0\0\0\0", 8) == 0);
    CHECK(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end: success with nothing read
    CHECK_EQ(n, 0);
    // Writing past the end extends the file.
    SetFilePointer(h, 10, nullptr, FILE_BEGIN);
    CHECK(WriteFile(h, "Z", 1, &n, nullptr));
    CHECK_EQ(GetFileSize(h, nullptr), 11);
    CloseHandle(h);
}

QW_CASE(files, deletefile_missing_reports_why) {
    TempFolder t;
    struct {
        const char* name;
        DWORD error;
    } cases[] = {{"missing.txt", ERROR_FILE_NOT_FOUND}, {"nodir\\missing.txt", ERROR_PATH_NOT_FOUND}};
    for (auto& c : cases) {
        SetLastError(0);
        CHECK(!DeleteFileA(t.at(c.name).c_str()));
        CHECK_EQ(GetLastError(), c.error);
    }
    CHECK(t.file("here.txt", "x"));
    CHECK(DeleteFileA(t.at("here.txt").c_str()));
    CHECK_EQ(GetFileAttributesA(t.at("here.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    CHECK(!DeleteFileA(t.at("here.txt").c_str()));
    CHECK_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

QW_CASE(files, names_ignore_case_and_accept_either_slash) {
    TempFolder t;
    CHECK(CreateDirectoryA(t.at("Sub").c_str(), nullptr));
    CHECK(!CreateDirectoryA(t.at("SUB").c_str(), nullptr));
    CHECK_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CHECK(t.file("Sub\\Mixed.Txt", "mixed"));
    struct {
        const char* name;
        const char* content;
    } opens[] = {{"Sub\\Mixed.Txt", "mixed"}, {"sub\\mixed.txt", "mixed"}, {"SUB\\MIXED.TXT", "mixed"},
                 {"sub/Mixed.txt", "mixed"}};
    for (auto& o : opens)
        if (!CHECK(readAll(t.at(o.name)) == o.content)) printf("  opening %s\n", o.name);
    HANDLE h = CreateFileA(t.at("SUB\\mixed.TXT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    CHECK(h == INVALID_HANDLE_VALUE);
    CHECK_EQ(GetLastError(), ERROR_FILE_EXISTS);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);

    struct {
        const char* name;
        DWORD attributes;  // INVALID_FILE_ATTRIBUTES: missing, for the reason in `error`
        DWORD error;
    } attrs[] = {
        {"sub", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"SUB\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"sub\\MIXED.txt", 0, 0},
        {"sub\\none.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"none\\none.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (auto& a : attrs) {
        DWORD got = GetFileAttributesA(t.at(a.name).c_str());
        if (a.attributes == INVALID_FILE_ATTRIBUTES) {
            CHECK_EQ(got, INVALID_FILE_ATTRIBUTES);
            CHECK_EQ(GetLastError(), a.error);
        } else if (CHECK(got != INVALID_FILE_ATTRIBUTES)) {
            CHECK_EQ(got & FILE_ATTRIBUTE_DIRECTORY, a.attributes);
        }
    }
    // Replacing through a differently cased name keeps one file.
    CHECK(t.file("new.txt", "fresh"));
    CHECK(MoveFileExA(t.at("new.txt").c_str(), t.at("SUB\\MIXED.TXT").c_str(), MOVEFILE_REPLACE_EXISTING));
    DWORD err = 0;
    std::vector<std::string> inSub = list(t.at("sub\\*"), &err);
    CHECK_EQ(inSub.size(), 3);  // ".", ".." and the one file
    CHECK(readAll(t.at("Sub\\Mixed.Txt")) == "fresh");
}
