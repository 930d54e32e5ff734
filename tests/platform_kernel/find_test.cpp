// Directory listings: wildcards, NTFS order, "." and "..", and the find data.
#include "kernel_fixture.h"

#include <vector>

namespace {

using Find = ScratchDir;

// A u8 literal keeps its UTF-8 bytes, which the host file system gets, while a plain literal in
// these sources is GBK, as the calls under test expect.
std::string u8s(const char8_t* s) { return (const char*)s; }

// Every name FindFirstFileA/FindNextFileA return, or the error of FindFirstFileA.
std::vector<std::string> list(const char* pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return names;
    }
    // FindFirstFileA has already filled fd with the first match, so its name is stored before
    // FindNextFileA overwrites it.
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    // Read before FindClose, which could set an error of its own. This code tells a finished
    // listing from one cut short by a failure.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
}

class FindListing : public Find {
protected:
    // The base SetUp must run first, because put() builds its paths on root_, which is set there.
    void SetUp() override {
        Find::SetUp();
        for (const char* n : {"b.bmp", "A.BMP", "_x.bmp", "a.txt", "Zeta"}) put(n, "12345");
        put(u8s(u8"数据.bmp"));
        put(u8s(u8"淺.bmp"));
        put("sub/inner.bmp");
    }
};

TEST_F(FindListing, PatternsAndOrder) {
    using V = std::vector<std::string>;
    struct Case {
        const char* pattern;
        V names;
    } cases[] = {
        // Upper-case order puts '_' after the letters; CJK names follow in UTF-16 order.
        {"*", {".", "..", "A.BMP", "a.txt", "b.bmp", "sub", "Zeta", "_x.bmp", "数据.bmp", "淺.bmp"}},
        {"*.*", {".", "..", "A.BMP", "a.txt", "b.bmp", "sub", "Zeta", "_x.bmp", "数据.bmp", "淺.bmp"}},
        {"*.bmp", {"A.BMP", "b.bmp", "_x.bmp", "数据.bmp", "淺.bmp"}},
        {"?.BMP", {"A.BMP", "b.bmp", "淺.bmp"}},
        {"A*", {"A.BMP", "a.txt"}},
        {"SUB", {"sub"}},
        {"Sub\\*", {".", "..", "inner.bmp"}},
        {"sub\\*.BMP", {"inner.bmp"}},
        {"淺.*", {"淺.bmp"}},
    };
    // Comparing vectors checks the order as well as the names. The CJK pair shows which order is
    // meant: 数 is U+6570 and 淺 is U+6DFA, but their GBK bytes are CA FD and 9C 5C, so sorting by
    // bytes would swap them.
    for (const Case& c : cases) EXPECT_EQ(list(c.pattern), c.names) << c.pattern;
}

TEST_F(FindListing, FindDataAndErrors) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA("b.bmp", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    EXPECT_EQ(fd.nFileSizeHigh, 0u);
    EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(fd.ftLastWriteTime.dwHighDateTime, 0u);
    // The pattern has no wildcard, so FindFirstFileA has already used up the single match.
    EXPECT_FALSE(FindNextFileA(h, &fd));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_FALSE(CloseHandle(h));  // a find handle is closed with FindClose
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));

    h = FindFirstFileA("SUB", &fd);
    EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);

    struct Bad {
        const char* pattern;
        DWORD error;
    } bad[] = {{"*.qig", ERROR_FILE_NOT_FOUND}, {"missing\\*", ERROR_PATH_NOT_FOUND}, {"b.bmp\\*", ERROR_PATH_NOT_FOUND}};
    // An existing folder without a match gives ERROR_FILE_NOT_FOUND. A folder part that is
    // missing, or that is really a file as in b.bmp\*, gives ERROR_PATH_NOT_FOUND.
    for (const Bad& b : bad) {
        DWORD err = 0;
        EXPECT_TRUE(list(b.pattern, &err).empty()) << b.pattern;
        EXPECT_EQ(err, b.error) << b.pattern;
    }
}

TEST(Wildcards, MatchLikeWindows) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.bmp", "X.BMP", true},
        {"*.bmp", "x.bmpx", false},
        {"*.bmp", "bmp", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a数c", true},  // ? takes a whole double-byte character
        {"*.*", "noext", true},
        {"a.*", "a", true},
        {"a.*", "ab", false},
        {"*a*b", "xaayb", true},
        {"*a*b", "xaaybc", false},
        {"丄", "丄", true},
        {"丄", "乤", false},  // 81 41 and 81 61: trail bytes are not letters to fold
        {"淺*", "淺.bmp", true},
    };
    // A pattern has to cover the whole name: *a*b accepts xaayb, but xaaybc leaves a c over and
    // fails.
    for (const Case& c : cases) EXPECT_EQ(qw_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
