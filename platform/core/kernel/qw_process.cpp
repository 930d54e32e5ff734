// Program arguments in code page 936, the Windows command line, and starting programs.
#include "qw_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

extern char** environ;

namespace {

std::string& commandLine() {
    static std::string s;
    return s;
}

std::atomic<void (*)(const char*)> processHook{nullptr};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Quotes one argument so that the Windows parser gives it back unchanged.
std::string quoteArg(const std::string& a) {
    if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos) return a;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        if (c == '"') out.append(slashes * 2 + 1, '\\');
        else out.append(slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    out += '"';
    return out;
}

bool isExecutableFile(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

bool endsWithExe(const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = (char)tolower((unsigned char)c);
    return tail == ".exe";
}

// The program a Windows name stands for: "X.exe" is the Linux program X, or a file
// really named X.exe; a name without an extension gets ".exe" as Windows adds it.
std::string findProgram(const std::string& gbkName, DWORD& err) {
    std::vector<std::string> names;
    if (endsWithExe(gbkName)) {
        names.push_back(gbkName.substr(0, gbkName.size() - 4));
        names.push_back(gbkName);
    } else {
        names.push_back(gbkName);
        names.push_back(gbkName + ".exe");
    }
    err = ERROR_FILE_NOT_FOUND;
    bool hasDir = false;
    for (size_t i = 0; i < gbkName.size(); i += qw::gbkCharLen(gbkName.data(), i, gbkName.size()))
        if (gbkName[i] == '\\' || gbkName[i] == '/' || (i == 1 && gbkName[i] == ':')) hasDir = true;
    std::vector<std::string> dirs;  // Windows forms, in search order
    if (hasDir) {
        dirs.push_back("");
    } else {
        std::string exe = qw::selfExePath();
        dirs.push_back(qw_windows_path(exe.substr(0, exe.find_last_of('/') + 1)) + "\\");
        dirs.push_back(".\\");
        if (const char* path = getenv("PATH")) {
            std::string p = path;
            size_t start = 0;
            while (start <= p.size()) {
                size_t e = p.find(':', start);
                if (e == std::string::npos) e = p.size();
                if (e > start) dirs.push_back(qw_windows_path(p.substr(start, e - start)) + "\\");
                start = e + 1;
            }
        }
    }
    for (const std::string& d : dirs) {
        for (const std::string& n : names) {
            std::string host;
            DWORD e;
            if (!qw::resolvePath((d + n).c_str(), host, &e)) {
                err = e;
                continue;
            }
            if (isExecutableFile(host)) return host;
            if (hasDir && qw::missingError(host) == ERROR_PATH_NOT_FOUND) err = ERROR_PATH_NOT_FOUND;
        }
    }
    return {};
}

void reap(pid_t pid) {
    // Waits for this one child only, so the program's own signal handling is untouched.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

std::vector<std::string> qw_split_command_line(const char* cmd) {
    std::vector<std::string> args;
    if (!cmd) return args;
    const char* p = cmd;
    // The program name: up to the next blank, or between quotes, with no escapes.
    std::string first;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') first += *p++;
        if (*p == '"') ++p;
    } else {
        while (*p && !isBlank(*p)) first += *p++;
    }
    args.push_back(first);
    for (;;) {
        while (isBlank(*p)) ++p;
        if (!*p) break;
        std::string a;
        bool quoted = false;
        while (*p && (quoted || !isBlank(*p))) {
            if (*p == '\\') {
                size_t n = 0;
                while (*p == '\\') {
                    ++n;
                    ++p;
                }
                if (*p == '"') {
                    a.append(n / 2, '\\');
                    if (n % 2) {
                        a += '"';
                        ++p;
                    }
                } else {
                    a.append(n, '\\');
                }
                continue;
            }
            if (*p == '"') {
                if (quoted && p[1] == '"') {
                    // A doubled quote inside quotes is a literal quote and ends the quoting.
                    a += '"';
                    p += 2;
                    quoted = false;
                    continue;
                }
                quoted = !quoted;
                ++p;
                continue;
            }
            // Keep double-byte characters whole; their trail bytes are never quotes or
            // backslashes here as far as quoting is concerned.
            size_t len = qw::gbkCharLen(p, 0, strlen(p));
            a.append(p, len);
            p += len;
        }
        args.push_back(a);
    }
    return args;
}

void qw_convert_args_in_place(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc && argv && argv[i]; ++i) {
        size_t n = strlen(argv[i]);
        std::string gbk = qw::utf8ToGbk(argv[i], n, nullptr);
        // GBK is never longer than the UTF-8 of the same text, and '?' stands in for one
        // or more bytes, so the result always fits where the original was.
        if (gbk.size() <= n) {
            memcpy(argv[i], gbk.data(), gbk.size());
            argv[i][gbk.size()] = 0;
        }
        if (i) line += ' ';
        line += quoteArg(argv[i]);
    }
    commandLine() = line;
}

void qw_set_process_hook(void (*hook)(const char* cmdline)) { processHook.store(hook); }

extern "C" {
int qw_kernel_args_anchor;
}

namespace {
// glibc hands argc, argv and envp to the executable's init_array functions.
void convertArgsAtStart(int argc, char** argv, char** envp) {
    (void)envp;
    qw_convert_args_in_place(argc, argv);
}
__attribute__((section(".init_array"), used)) void (*const convertArgsEntry)(int, char**, char**) = convertArgsAtStart;
}  // namespace

LPSTR WINAPI GetCommandLineA(void) { return commandLine().data(); }

UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
    (void)uCmdShow;  // started programs open their own windows as they like
    if (auto hook = processHook.load()) hook(lpCmdLine ? lpCmdLine : "");
    std::vector<std::string> args = qw_split_command_line(lpCmdLine);
    if (args.empty() || args[0].empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ERROR_FILE_NOT_FOUND;
    }
    DWORD err;
    std::string program = findProgram(args[0], err);
    if (program.empty()) {
        SetLastError(err);
        return err;
    }
    std::vector<std::string> utf8;
    for (const std::string& a : args) utf8.push_back(qw_gbk_to_utf8(a.data(), a.size()));
    std::vector<char*> argv;
    for (std::string& a : utf8) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    // A scripted run's script drives this process only: a program it starts must not replay it
    // (and overwrite its screenshots and logs).
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (strncmp(*e, "QUILMAR_SCRIPT=", 15) != 0) env.push_back(*e);
    env.push_back(nullptr);
    int r = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) {
        DWORD e = r == ENOENT ? ERROR_FILE_NOT_FOUND : r == ENOEXEC ? ERROR_BAD_FORMAT : qw::errnoToError(r);
        SetLastError(e);
        return e == ERROR_NOT_ENOUGH_MEMORY ? 0 : e;
    }
    reap(pid);
    return 33;
}

void WINAPI ExitProcess(UINT uExitCode) { exit((int)uExitCode); }
