// Helper of the conformance suite: writes the arguments it was started with, each ended
// by a zero byte, into the file named by its first argument. It writes a side file and
// renames it, so the waiting suite never reads half of it.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string out;
    for (int i = 1; i < argc; i++) {
        out += argv[i];
        out += '\0';
    }
    std::string part = std::string(argv[1]) + ".part";
    HANDLE h = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 3;
    DWORD done = 0;
    BOOL ok = WriteFile(h, out.data(), (DWORD)out.size(), &done, nullptr);
    CloseHandle(h);
    if (!ok || done != out.size()) return 4;
    return MoveFileExA(part.c_str(), argv[1], MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
