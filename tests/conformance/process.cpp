// Starting programs: WinExec hands the command line over split by the Windows rules,
// with nothing a shell would interpret.
#include "conformance.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Starts a helper program with WinExec and checks which arguments arrive, then checks the error
// codes for programs that do not exist. The helper gets the path of an output file as its first
// argument; waitForFile polls for that file and splitZeros cuts it back into arguments. The file
// lives in a folder from freshFolder, which the case removes at the end.
std::string ownFolder() {
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    // A result equal to the buffer size means the path was cut off, and it is treated as unknown.
    std::string s(self, n < sizeof self ? n : 0);
    size_t slash = s.find_last_of('\\');
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

std::string freshFolder() {
    char tmp[MAX_PATH];
    DWORD n = GetTempPathA(sizeof tmp, tmp);
    std::string base(tmp, n < sizeof tmp ? n : 0);
    if (!base.empty() && base.back() != '\\') base += '\\';
    for (int i = 0; i < 100; i++) {
        char name[64];
        snprintf(name, sizeof name, "qwcf_exec%lu_%d", (unsigned long)GetTickCount(), i);
        // CreateDirectoryA fails on an existing name, so success means the folder is new and
        // empty. After 100 failures the caller gets an empty string.
        if (CreateDirectoryA((base + name).c_str(), nullptr)) return base + name + "\\";
    }
    return {};
}

// Waits for the helper's file, reads it and removes it; false when it never came.
bool waitForFile(const std::string& path, std::string* content) {
    for (int waited = 0; waited < 20000; waited += 20) {
        // Write access is not shared, so opening fails while the helper still has the file open
        // for writing, and the loop tries again.
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            char buf[4096];
            DWORD n = 0;
            BOOL ok = ReadFile(h, buf, sizeof buf, &n, nullptr);
            CloseHandle(h);
            DeleteFileA(path.c_str());
            content->assign(buf, ok ? n : 0);
            return ok;
        }
        Sleep(20);
    }
    return false;
}

std::vector<std::string> splitZeros(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
        // Empty entries are kept and a final zero adds none: "a\0\0b\0" gives "a", "" and "b". The
        // empty argument in the table depends on this.
        size_t end = s.find('\0', start);
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

QW_CASE(process, winexec_passes_awkward_arguments_unchanged) {
    std::string folder = freshFolder();
    CHECK(!folder.empty());
    std::string out = folder + "回显 结果.txt";
    // Backslashes are special just before a quote: the two ending "tail end\\" become one and the
    // quote closes, while the one in back\slash stays. Quotes may also open in mid-word. Shell
    // characters such as $, ; and % must pass untouched.
    struct {
        const char* written;  // as it appears on the command line
        const char* received;
    } args[] = {
        {"\"two words\"", "two words"},
        {"\"say \\\"hi\\\"\"", "say \"hi\""},
        {"a;b", "a;b"},
        {"$HOME", "$HOME"},
        {"\"`id`\"", "`id`"},
        {"'single'", "'single'"},
        {"中文名", "中文名"},
        {"back\\slash", "back\\slash"},
        {"\"tail end\\\\\"", "tail end\\"},
        {"\"\"", ""},
        {"mid\"dle quoted\"", "middle quoted"},
        {"%PATH%|&<>", "%PATH%|&<>"},
    };
    // Built piece by piece: gcc 12 warns falsely about "literal" + temporary at -O3.
    std::string cmd = "\"";
    cmd += ownFolder();
    cmd += "qw_conformance_echo.exe\" \"";
    cmd += out;
    cmd += "\"";
    for (auto& a : args) cmd += std::string(" ") + a.written;
    UINT started = WinExec(cmd.c_str(), SW_HIDE);
    CHECK(started > 31);
    std::string content;
    // Tests started first, so a failed launch does not cost the 20 second wait.
    if (!CHECK(started > 31 && waitForFile(out, &content))) {
        RemoveDirectoryA(folder.c_str());
        return;
    }
    std::vector<std::string> got = splitZeros(content);
    // One more than the table, because the output path comes first.
    CHECK_EQ(got.size(), 1 + sizeof args / sizeof args[0]);
    if (!got.empty()) CHECK(got[0] == out);
    for (size_t i = 0; i < sizeof args / sizeof args[0] && i + 1 < got.size(); i++)
        if (!CHECK(got[i + 1] == args[i].received))
            printf("  argument %u: got [%s], expected [%s]\n", (unsigned)i, got[i + 1].c_str(), args[i].received);
    // Succeeds for an empty folder alone, so it also shows that the output file is gone.
    CHECK(RemoveDirectoryA(folder.c_str()));
}

QW_CASE(process, winexec_missing_program_returns_error_code) {
    std::string folder = ownFolder();
    // Documented: ERROR_FILE_NOT_FOUND for a missing file, ERROR_PATH_NOT_FOUND for a missing
    // path; wine returns ERROR_FILE_NOT_FOUND for both.
    struct {
        std::string cmd;
        UINT want, wine;
    } cases[] = {
        {"\"" + folder + "qw_no_such_program.exe\" x", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
        {"\"" + folder + "no_such_folder\\qw_conformance_echo.exe\" x", ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND},
    };
    for (auto& c : cases) {
        // On failure WinExec returns the error code itself, below 32: 2 for a missing file, 3 for
        // a missing path.
        UINT got = WinExec(c.cmd.c_str(), SW_HIDE);
        if (!CHECK(got == c.want || (qw_under_wine() && got == c.wine))) printf("  %s gave %u\n", c.cmd.c_str(), got);
    }
}
