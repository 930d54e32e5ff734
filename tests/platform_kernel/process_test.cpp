// Windows command lines, argument conversion and starting programs with WinExec.
#include "kernel_fixture.h"

#include <dirent.h>
#include <stdio.h>

#include <vector>

namespace {

using V = std::vector<std::string>;
std::string u8s(const char8_t* s) { return (const char*)s; }

TEST(CommandLine, SplitsByWindowsRules) {
    struct Case {
        const char* line;
        V args;
    } cases[] = {
        {R"(QuilmarImage.exe I8C "C:\a b\x.bmp" "Data\Game\Ground\x.qig")",
         {"QuilmarImage.exe", "I8C", R"(C:\a b\x.bmp)", R"(Data\Game\Ground\x.qig)"}},
        {R"("C:\Program Files\x.exe" a)", {R"(C:\Program Files\x.exe)", "a"}},
        {R"(C:\dir\p.exe\ x)", {R"(C:\dir\p.exe\)", "x"}},  // no escapes in the program name
        {R"(p a\\\"b)", {"p", R"(a\"b)"}},
        {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
        {R"(p a\\b c\)", {"p", R"(a\\b)", R"(c\)"}},
        // A doubled quote inside quotes gives one quote and ends the quoting.
        {R"(p "a""b" x)", {"p", R"(a"b x)"}},
        {R"(p "a"""b" x)", {"p", R"(a"b)", "x"}},
        {R"(p x"y z"w)", {"p", "xy zw"}},
        {"p \"\" \t a\tb  ", {"p", "", "a", "b"}},
        {"Quintalis.exe", {"Quintalis.exe"}},
        {"p \"路径淺\" 淺", {"p", "路径淺", "淺"}},  // 淺's trail byte 5C is no backslash
    };
    // Backslashes count as escapes only in front of a quote. In a\\\"b the first two give one
    // backslash and the third makes the quote literal. In "a""b" x the doubled quote ends the
    // quoting, so the quote after b opens it again and takes in the space and x.
    for (const Case& c : cases) EXPECT_EQ(qw_split_command_line(c.line), c.args) << c.line;
}

TEST(CommandLine, ArgumentsBecomeGbkInPlace) {
    // The strings own the buffers that argv points into, so they must outlive the conversion. The
    // result fits in place because the GBK form is no longer here: 数据 shrinks from six bytes to
    // four, and the emoji from four to one question mark.
    std::string a0 = "prog", a1 = u8s(u8"数据"), a2 = "x\xF0\x9F\x98\x80y", a3 = u8s(u8"two words"), a4 = "q\"t";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    qw_convert_args_in_place(5, argv);
    EXPECT_STREQ(argv[1], "数据");
    EXPECT_STREQ(argv[2], "x?y");
    EXPECT_STREQ(argv[3], "two words");
    EXPECT_STREQ(GetCommandLineA(), R"(prog 数据 x?y "two words" "q\"t")");
    // The rebuilt command line must split back into the same arguments, so quoting and splitting
    // have to agree.
    EXPECT_EQ(qw_split_command_line(GetCommandLineA()), (V{"prog", "数据", "x?y", "two words", "q\"t"}));
}

// Polls every 10 ms for up to about ten seconds and returns the content once the file exists. A
// timeout gives an empty string, the same as an empty file.
std::string waitForFile(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(path)) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
        usleep(10000);
    }
    return {};
}

// Children of this process that have ended and not been waited for.
int zombieChildren() {
    int count = 0;
    DIR* d = opendir("/proc");
    while (struct dirent* e = d ? readdir(d) : nullptr) {
        // Process folders in /proc are named by number; other entries are skipped.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        // The program name stands in parentheses and may itself contain spaces or a closing
        // parenthesis, so the fields are read from after the last one.
        size_t paren = stat.rfind(')');
        // A process can end between the listing and the read, which leaves no text to parse.
        if (paren == std::string::npos) continue;
        char state;
        int ppid;
        if (sscanf(stat.c_str() + paren + 1, " %c %d", &state, &ppid) == 2 && state == 'Z' && ppid == getpid()) ++count;
    }
    if (d) closedir(d);
    return count;
}

using Processes = ScratchDir;

TEST_F(Processes, WinExecPassesAwkwardArgumentsExactly) {
    // Static storage lets the hook below reach the list without a capture, which a lambda passed
    // as a plain function pointer cannot have.
    static std::vector<std::string> seen;
    seen.clear();
    qw_set_process_hook([](const char* cmd) { seen.push_back(cmd); });
    std::string out = host("argv.out");
    // The child inherits this variable, which names the file the test then waits for.
    setenv("QW_ARGV_OUT", out.c_str(), 1);
    // A scripted run's script is its own, never replayed by the programs it starts.
    setenv("QUILMAR_SCRIPT", "script.txt", 1);
    const char* cmd =
        R"(kernel_argv_helper.exe I8C "two  words" "quote\"inside" semi;colon "$HOME" `echo hi` "a\\" trailing\\ "数据 表.bmp" "" 'single' *.bmp)";
    UINT r = WinExec(cmd, 5);
    // WinExec reports success with a value above 31; lower values are errors.
    EXPECT_GT(r, 31u);
    std::string report = waitForFile(out);
    ASSERT_FALSE(report.empty()) << "the helper did not report";
    V args;
    size_t start = 0, nul;
    // Each argument in the report ends with a zero byte, so empty ones survive. The text after the
    // last zero stays at start and is checked separately.
    while ((nul = report.find('\0', start)) != std::string::npos) {
        args.push_back(report.substr(start, nul - start));
        start = nul + 1;
    }
    // No shell takes part: $HOME, the semicolon and *.bmp arrive literally, and the backquoted
    // text splits at its space because backquotes do not quote.
    EXPECT_EQ(args, (V{"kernel_argv_helper.exe", "I8C", "two  words", "quote\"inside", "semi;colon", "$HOME", "`echo",
                       "hi`", "a\\", "trailing\\\\", "数据 表.bmp", "", "'single'", "*.bmp"}));
    // Standard input is the null device: a character device that reads nothing.
    EXPECT_EQ(report.substr(start), "stdin type 2 read 1/0 cmdline same");
    EXPECT_EQ(seen, V{cmd});

    // The child is reaped without the caller waiting for it.
    int zombies = 1;
    // Reaping may lag behind the report, so the count is polled for up to about five seconds.
    for (int i = 0; i < 500 && (zombies = zombieChildren()) > 0; ++i)
        usleep(10000);
    EXPECT_EQ(zombies, 0);
    qw_set_process_hook(nullptr);
    unsetenv("QW_ARGV_OUT");
    unsetenv("QUILMAR_SCRIPT");
}

TEST_F(Processes, WinExecFindsProgramsOrReportsNotFound) {
    // Found in the current directory and through a relative path too.
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string helper = qw_host_path(std::string(exe, n).c_str());
    // The helper program is expected in the same folder as the test executable.
    helper = helper.substr(0, helper.find_last_of('/') + 1) + "kernel_argv_helper";
    mkdir("Tools");
    // The copy has other case and no extension, so tools\HELPER.exe is found only if case is
    // ignored and .exe may be missing on disk.
    std::filesystem::copy_file(helper, host("Tools/Helper"));
    struct Case {
        const char* cmd;
        UINT result;
    } cases[] = {
        {"tools\\HELPER.exe x", 33},
        {"no_such_program_anywhere.exe a b", ERROR_FILE_NOT_FOUND},
        {"nowhere\\prog.exe", ERROR_PATH_NOT_FOUND},
        {"", ERROR_FILE_NOT_FOUND},
    };
    setenv("QW_ARGV_OUT", host("found.out").c_str(), 1);
    for (const Case& c : cases) EXPECT_EQ(WinExec(c.cmd, 1), c.result) << c.cmd;
    // The explicit length keeps the embedded zero bytes: 16 for the program name as typed, then a
    // zero, x, a zero, and the s that begins the rest of the report.
    EXPECT_EQ(waitForFile(host("found.out")).substr(0, 20), std::string("tools\\HELPER.exe\0x\0s", 20));
    unsetenv("QW_ARGV_OUT");
}

}  // namespace
