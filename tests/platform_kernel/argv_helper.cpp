// Started through WinExec by the process tests: writes the arguments it sees (after the
// conversion to code page 936), what its standard input is, and whether GetCommandLineA
// splits back into the same arguments. The report goes to the file named by QW_ARGV_OUT,
// written under a temporary name and renamed, so the reader never sees half of it.
#include <windows.h>

#include <stdlib.h>

#include <string>

#include "qw_hooks.h"

int main(int argc, char** argv) {
    const char* out = getenv("QW_ARGV_OUT");
    if (!out) return 1;
    std::string report;
    for (int i = 0; i < argc; ++i) {
        report += argv[i];
        report += '\0';
    }
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char c;
    DWORD n = 1;
    BOOL ok = ReadFile(in, &c, 1, &n, nullptr);
    report += "stdin type " + std::to_string(GetFileType(in)) + " read " + std::to_string(ok) + "/" + std::to_string(n);
    std::vector<std::string> again = qw_split_command_line(GetCommandLineA());
    bool same = (int)again.size() == argc;
    for (int i = 1; same && i < argc; ++i) same = again[i] == argv[i];
    report += same ? " cmdline same" : " cmdline differs";
    report += getenv("QUILMAR_SCRIPT") ? " script inherited" : "";

    std::string tmp = std::string(out) + ".part";
    HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 2;
    WriteFile(h, report.data(), (DWORD)report.size(), &n, nullptr);
    CloseHandle(h);
    MoveFileExA(tmp.c_str(), out, MOVEFILE_REPLACE_EXISTING);
    return 0;
}
