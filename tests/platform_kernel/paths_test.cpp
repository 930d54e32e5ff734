// Windows paths onto the host: drive Z:, both separators, case-insensitive lookup, GBK names.
#include "kernel_fixture.h"

#include <string.h>

namespace {

using Paths = ScratchDir;

std::string u8s(const char8_t* s) { return (const char*)s; }

TEST_F(Paths, WindowsPathsResolveToHostFiles) {
    // The mixed case is deliberate: a lookup in other case must return the spelling found on disk,
    // while parts that do not exist keep the spelling of the caller.
    put("Skin/Default/Index.fbl");
    put(u8s(u8"Data/淺/文件.txt"));
    put("Misc/0.qmc");
    // The scratch folder gets a random name, so absolute Windows paths into it are built at run
    // time.
    std::string rootWin = qw_windows_path(root_.string());
    struct Case {
        std::string win;
        std::string host;  // relative to the scratch folder, or absolute
    } cases[] = {
        {"Skin\\default\\index.FBL", "Skin/Default/Index.fbl"},
        {"skin/DEFAULT/Index.fbl", "Skin/Default/Index.fbl"},
        {".\\Skin\\.\\Default\\..\\Default\\\\Index.fbl", "Skin/Default/Index.fbl"},
        // 淺 is 9C 5C in GBK: its trail byte must not split the name.
        {"Data\\淺\\文件.txt", u8s(u8"Data/淺/文件.txt")},
        {"data\\淺\\NEW.txt", u8s(u8"Data/淺/NEW.txt")},
        {"skin\\default\\New.fbl", "Skin/Default/New.fbl"},
        {"Missing\\Sub\\x", "Missing/Sub/x"},
        {rootWin + "\\misc\\0.QMC", "Misc/0.qmc"},
        {"z" + rootWin.substr(1) + "\\MISC", "Misc"},
        {"Z:\\", "/"},
        {"\\tmp", "/tmp"},
        {"/tmp", "/tmp"},
        {"Z:\\..\\..\\tmp", "/tmp"},
    };
    for (const Case& c : cases) {
        // A leading slash marks an expectation that is already absolute; the others are placed
        // under root_.
        std::string want = c.host[0] == '/' ? c.host : host(c.host);
        EXPECT_EQ(qw_host_path(c.win.c_str()), want) << c.win;
    }
    // An empty path gives an empty result and does not stand for the current directory.
    EXPECT_EQ(qw_host_path(""), "");
    EXPECT_EQ(qw_host_path("C:\\Windows"), "");  // only Z: exists
}

TEST_F(Paths, HostPathsComeBackInWindowsForm) {
    struct Case {
        std::string host;
        std::string win;
    } cases[] = {
        {"/home/a/game", "Z:\\home\\a\\game"},
        {"/", "Z:\\"},
        {"/tmp//x/", "Z:\\tmp\\x"},
        {u8s(u8"/数据/表"), "Z:\\数据\\表"},
    };
    for (const Case& c : cases) EXPECT_EQ(qw_windows_path(c.host), c.win) << c.host;
    // A relative host path is completed with the current directory, which the fixture has set to
    // root_.
    EXPECT_EQ(qw_windows_path("rel"), qw_windows_path(root_.string()) + "\\rel");
}

TEST_F(Paths, CurrentDirectoryFollowsCaseInsensitiveNamesAndBufferRules) {
    mkdir("Skin/Default");
    put("file.txt");
    ASSERT_TRUE(SetCurrentDirectoryA("skin\\DEFAULT"));
    // The expected path has the spelling on disk, Skin\Default, and not the skin\DEFAULT passed to
    // SetCurrentDirectoryA.
    std::string want = qw_windows_path(root_.string()) + "\\Skin\\Default";
    char buf[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), want.size());
    EXPECT_STREQ(buf, want.c_str());
    // Too small: the size needed with the terminator; exactly enough: the length.
    EXPECT_EQ(GetCurrentDirectoryA((DWORD)want.size(), buf), want.size() + 1);
    // A size of zero with a null buffer is a pure size query, answered with room for the
    // terminator included.
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), want.size() + 1);
    EXPECT_EQ(GetCurrentDirectoryA((DWORD)want.size() + 1, buf), want.size());

    ASSERT_TRUE(SetCurrentDirectoryA("Z:\\"));
    // The root keeps its backslash, unlike other folders, so its length is 3.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 3u);
    EXPECT_STREQ(buf, "Z:\\");
    // Back to the scratch folder, since the relative names below must be looked up there. The host
    // form with forward slashes is accepted too.
    ASSERT_TRUE(SetCurrentDirectoryA(root_.c_str()));

    struct Bad {
        const char* path;
        DWORD error;
    } bad[] = {{"nowhere", ERROR_FILE_NOT_FOUND}, {"nowhere\\deeper", ERROR_PATH_NOT_FOUND},
               {"file.txt", ERROR_DIRECTORY}};
    // The error depends on which part fails: a missing last part gives ERROR_FILE_NOT_FOUND, a
    // missing parent gives ERROR_PATH_NOT_FOUND, and an existing file gives ERROR_DIRECTORY.
    for (const Bad& b : bad) {
        // Cleared so that an error left by the previous case cannot satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(SetCurrentDirectoryA(b.path)) << b.path;
        EXPECT_EQ(GetLastError(), b.error) << b.path;
    }
}

TEST_F(Paths, ModuleFileNameIsTheExecutableInWindowsForm) {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    std::string path(buf, n);
    EXPECT_EQ(path.rfind("Z:\\", 0), 0u);
    EXPECT_EQ(path.find('/'), std::string::npos);
    EXPECT_EQ(path.substr(path.find_last_of('\\') + 1), "platform_kernel_tests");
    // The program's folder, cut at the last backslash, is a real folder.
    EXPECT_NE(GetFileAttributesA(path.substr(0, path.find_last_of('\\')).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // Five bytes hold four characters and the terminator. The call cuts the path to fit, returns
    // the buffer size instead of a length, and reports the cut through GetLastError.
    char small[5];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), path.substr(0, 4));

    HMODULE self = GetModuleHandleA(nullptr);
    EXPECT_NE(self, nullptr);
    EXPECT_EQ(GetModuleHandleA("platform_kernel_tests.exe"), self);
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
    // An address 64 bytes past the real handle belongs to no known module, so the call must return
    // 0.
    EXPECT_EQ(GetModuleFileNameA((HMODULE)((char*)self + 64), buf, sizeof buf), 0u);
}

TEST_F(Paths, TempPathEndsWithABackslash) {
    const char* old = getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old
    // only tells whether the variable was set, so that an unset one is removed again and not left
    // empty.
    std::string saved = old ? old : "";
    setenv("TMPDIR", root_.c_str(), 1);
    char buf[MAX_PATH];
    std::string want = qw_windows_path(root_.string()) + "\\";
    EXPECT_EQ(GetTempPathA(sizeof buf, buf), want.size());
    EXPECT_STREQ(buf, want.c_str());
    // With too small a buffer the result is the size needed, terminator included, and not the
    // length.
    EXPECT_EQ(GetTempPathA(3, buf), want.size() + 1);
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
