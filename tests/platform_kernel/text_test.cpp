// Code page 936 conversions, wide characters and the console streams.
#include "kernel_fixture.h"

#include <fcntl.h>
#include <stdio.h>

namespace {

std::string u8s(const char8_t* s) { return (const char*)s; }

TEST(Text, GbkAndUtf8) {
    struct Case {
        std::string gbk;
        std::string utf8;
    } roundTrip[] = {
        {"数据 表 淺", u8s(u8"数据 表 淺")},
        {"\x80", u8s(u8"€")},  // code page 936 has the euro sign at 0x80
        {"plain ASCII\r\n", "plain ASCII\r\n"},
    };
    for (const Case& c : roundTrip) {
        EXPECT_EQ(qw_gbk_to_utf8(c.gbk.c_str()), c.utf8);
        EXPECT_EQ(qw_utf8_to_gbk(c.utf8.c_str()), c.gbk);
    }
    struct Lossy {
        std::string in;
        std::string out;
    } toUtf8[] = {
        {"a\xFF" "b", "a?b"},
        {"a\xB1", "a?"},          // lead byte without its trail byte
        {"\xB1" "0x", "?0x"},     // '0' cannot be a trail byte: it stays itself
    }, toGbk[] = {
        {"a\xF0\x9F\x98\x80" "b", "a?b"},  // U+1F600 is not in code page 936
        {"a\xC3", "a?"},
        {"\xE6\x95" "z", "?z"},
    };
    // A broken sequence costs one question mark, and reading resumes at the first byte that can
    // stand by itself: E6 95 followed by z gives ?z, not two question marks.
    for (const Lossy& c : toUtf8) EXPECT_EQ(qw_gbk_to_utf8(c.in.c_str()), c.out);
    for (const Lossy& c : toGbk) EXPECT_EQ(qw_utf8_to_gbk(c.in.c_str()), c.out);
    // The length counts bytes, so 2 covers just the first double-byte character.
    EXPECT_EQ(qw_gbk_to_utf8("数据", 2), u8s(u8"数"));
}

TEST(Text, WideCharacterCalls) {
    EXPECT_EQ(GetACP(), 936u);
    WCHAR w[8];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "数a", -1, nullptr, 0), 3);  // with the terminator
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "数a", -1, w, 8), 3);
    EXPECT_EQ(w[0], 0x6570);
    EXPECT_EQ(w[1], 'a');
    EXPECT_EQ(w[2], 0);
    // The given length of 2 covers the two bytes of 数, which become a single wide character.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "数a", 2, w, 8), 1);  // no terminator added
    // Three units are needed with the terminator, so room for two makes the call fail with 0.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "数a", -1, w, 2), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // C3 needs a continuation byte and x is none. The flag turns this into an error instead of a
    // replacement character.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3x", 2, w, 8), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);

    // D83D and DE00 are the two halves of U+1F600, so the text has three characters in four units
    // before the terminator.
    const WCHAR emoji[] = {'a', 0xD83D, 0xDE00, 0x6570, 0};
    char out[16];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, emoji, -1, out, sizeof out, nullptr, &usedDefault);
    // The pair becomes one question mark, and a length of -1 includes the terminator: 1 + 1 + 2 +
    // 1 = 5 bytes.
    EXPECT_EQ(std::string(out, n), std::string("a?数", 5));
    EXPECT_TRUE(usedDefault);
    n = WideCharToMultiByte(CP_UTF8, 0, emoji, 4, out, sizeof out, nullptr, nullptr);
    EXPECT_EQ(std::string(out, n), std::string("a\xF0\x9F\x98\x80\xE6\x95\xB0"));
    // UTF-8 output accepts no default character, so passing one is an invalid parameter.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, emoji, 4, out, sizeof out, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// Runs body with fd (0, 1 or 2) replaced by one end of a pipe; the other end is given to body.
template <class F>
void withPipeOn(int fd, F body) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // Text still buffered for the real stdout must leave before the descriptor is swapped, or it
    // would end up in the pipe.
    fflush(stdout);
    int saved = dup(fd);
    dup2(fd == 0 ? p[0] : p[1], fd);
    // fd now holds this end, so the extra copy is closed. Otherwise the pipe would stay open after
    // fd is restored.
    close(fd == 0 ? p[0] : p[1]);
    // The body owns the end it receives and has to close it.
    body(fd == 0 ? p[1] : p[0]);
    dup2(saved, fd);
    close(saved);
}

TEST(Console, OutputBecomesUtf8EvenWithALeadByteSplitAcrossWrites) {
    std::string got;
    withPipeOn(1, [&](int readEnd) {
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        EXPECT_EQ(GetFileType(out), (DWORD)FILE_TYPE_PIPE);
        DWORD mode, n = 0;
        EXPECT_FALSE(GetConsoleMode(out, &mode));
        EXPECT_FALSE(WriteConsoleA(out, "x", 1, &n, nullptr));  // a pipe is no console
        const std::string text = "转换完成\n";
        ASSERT_TRUE(WriteFile(out, text.data(), 3, &n, nullptr));  // ends inside 换
        // The count is in GBK bytes taken from the caller, including the lead byte of 换 that
        // cannot be converted yet. The text has nine bytes, so the second write passes the other
        // six.
        EXPECT_EQ(n, 3u);
        ASSERT_TRUE(WriteFile(out, text.data() + 3, (DWORD)text.size() - 3, &n, nullptr));
        EXPECT_EQ(n, text.size() - 3);
        // Descriptor 1 still holds the write end open, so the pipe gives no end of file. Without
        // O_NONBLOCK the loop would hang once the pipe is empty.
        fcntl(readEnd, F_SETFL, O_NONBLOCK);
        char buf[64];
        ssize_t r;
        while ((r = read(readEnd, buf, sizeof buf)) > 0) got.append(buf, (size_t)r);
        close(readEnd);
    });
    EXPECT_EQ(got, u8s(u8"转换完成\n"));
}

TEST(Console, InputFromAPipeBecomesGbk) {
    std::string got;
    withPipeOn(0, [&](int writeEnd) {
        std::string typed = u8s(u8"数据 y\n");
        ASSERT_EQ(write(writeEnd, typed.data(), typed.size()), (ssize_t)typed.size());
        // Closing the last write end lets ReadFile reach the end of input and report zero bytes,
        // which ends the loop below.
        close(writeEnd);
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        EXPECT_EQ(GetFileType(in), (DWORD)FILE_TYPE_PIPE);
        DWORD mode;
        EXPECT_FALSE(GetConsoleMode(in, &mode));
        EXPECT_FALSE(FlushConsoleInputBuffer(in));
        // The converted line has seven bytes, so three at a time takes several reads, and a
        // double-byte character may be split between two of them.
        char buf[3];
        DWORD n;
        // Small reads hand out the converted bytes piece by piece.
        while (ReadFile(in, buf, sizeof buf, &n, nullptr) && n) got.append(buf, n);
    });
    EXPECT_EQ(got, "数据 y\n");
}

TEST(Console, StandardHandlesAndDeviceTypes) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), out);
    EXPECT_NE(out, GetStdHandle(STD_ERROR_HANDLE));
    // 7 names none of the standard streams.
    EXPECT_EQ(GetStdHandle(7), INVALID_HANDLE_VALUE);
    // The null device is opened through the Z: mapping of host paths and counts as a character
    // device, not a disk file.
    HANDLE null = CreateFileA("Z:\\dev\\null", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(null), (DWORD)FILE_TYPE_CHAR);
    CloseHandle(null);
}

}  // namespace
