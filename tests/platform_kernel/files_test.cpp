// CreateFileA and the calls on file handles and names, with Windows error codes.
#include "kernel_fixture.h"

#include <string.h>

#include <functional>

namespace {

using Files = ScratchDir;

// Exercises the Win32 file calls inside the scratch folder of the fixture and compares two views
// of each result: the return value and last error on the Win32 side, and the real files seen
// through put, get and the host file system on the other. Many tests are tables whose rows run in
// order, with the last error preset before the call so that a stale code cannot pass for a fresh
// one. The files a test has made carry over from step to step, so the order of statements matters.
// The last test steers its injected failures through a static string.
HANDLE openFile(const char* name, DWORD access, DWORD disposition) {
    return CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(Files, CreationDispositions) {
    struct Case {
        // ERROR_ALREADY_EXISTS accompanies a successful open for CREATE_ALWAYS and OPEN_ALWAYS;
        // only the returned handle tells success from failure.
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        const char* after;  // content afterwards, null when there is no file
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        // Each row needs an empty folder, because the number of names left afterwards is part of
        // the check.
        for (auto& e : std::filesystem::directory_iterator(root_)) std::filesystem::remove(e.path());
        if (c.exists) put("f.dat", "old");
        // An arbitrary nonzero value: the rows expecting ERROR_SUCCESS pass only if a successful
        // open really resets the last error.
        SetLastError(12345);
        HANDLE h = openFile("F.DAT", GENERIC_READ | GENERIC_WRITE, c.disposition);
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        // An existing file is found case-insensitively and never doubled; a new one
        // takes the name as written.
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(root_)) names.push_back(e.path().filename().string());
        if (!c.after) {
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0], c.exists ? "f.dat" : "F.DAT");
        EXPECT_EQ(get(names[0]), c.after);
    }
}

TEST_F(Files, OpenErrors) {
    put("ro.txt", "data");
    mkdir("folder");
    // A missing or non-folder parent gives ERROR_PATH_NOT_FOUND, whatever the disposition.
    // TRUNCATE_EXISTING without GENERIC_WRITE is rejected as a bad parameter, just like the
    // unknown disposition 0.
    struct Case {
        const char* name;
        DWORD access;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {"nowhere\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"nowhere\\x.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"ro.txt\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"*.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
        {"ro.txt", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
        {"ro.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"Q:\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(openFile(c.name, c.access, c.disposition), INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // The refused truncation must not have touched the content.
    EXPECT_EQ(get("ro.txt"), "data");
}

TEST_F(Files, HandlesAreTableEntriesCheckedOnUse) {
    put("a.txt", "abc");
    HANDLE r = openFile("a.txt", GENERIC_READ, OPEN_EXISTING);
    // Opened while r is still open, although r shares only reading; the test depends on the share
    // mode not blocking this second open.
    HANDLE w = openFile("a.txt", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(r, INVALID_HANDLE_VALUE);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    // A failed open is reported as INVALID_HANDLE_VALUE, and null is no valid file handle either,
    // so callers may test for both.
    EXPECT_NE(r, nullptr);
    EXPECT_NE(r, w);
    char c;
    // A nonzero start value shows that the refused write sets the count to 0 itself.
    DWORD n = 99;
    EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(ReadFile(w, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(r));
    EXPECT_TRUE(CloseHandle(w));
    // Nothing is opened after r is closed, so its old value cannot have been given out again and
    // must be refused like null, -1 and the made-up 3.
    for (HANDLE bad : {r, (HANDLE) nullptr, INVALID_HANDLE_VALUE, (HANDLE)(intptr_t)3}) {
        SetLastError(0);
        EXPECT_FALSE(ReadFile(bad, &c, 1, &n, nullptr));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
        EXPECT_FALSE(CloseHandle(bad));
    }
}

TEST_F(Files, FilePointerAndEndOfFile) {
    HANDLE h = openFile("p.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    struct Move {
        LONG distance;
        DWORD method;
        DWORD result;
    } moves[] = {
        {4, FILE_BEGIN, 4}, {-3, FILE_CURRENT, 1}, {-1, FILE_END, 9}, {0, FILE_CURRENT, 9}, {20, FILE_BEGIN, 20},
    };
    // The moves build on each other from position 10: to 4, back 3 to 1, one before the end to 9,
    // a zero move that just reports 9, then 20, which lies past the end and is allowed.
    for (const Move& m : moves) EXPECT_EQ(SetFilePointer(h, m.distance, nullptr, m.method), m.result);
    SetFilePointer(h, 1, nullptr, FILE_BEGIN);
    SetLastError(0);
    // From position 1, going back 5 would land on -4.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
    char two[2];
    ASSERT_TRUE(ReadFile(h, two, 2, &n, nullptr));  // the failed move left the position alone
    EXPECT_EQ(std::string(two, n), "12");

    // Writing past the end fills the gap with zeros.
    SetFilePointer(h, 12, nullptr, FILE_BEGIN);
    ASSERT_TRUE(WriteFile(h, "X", 1, &n, nullptr));
    // The length 13 is given because the text holds zero bytes: ten digits, two filler zeros at 10
    // and 11, and the X at 12.
    EXPECT_EQ(get("p.bin"), std::string("0123456789\0\0X", 13));
    SetFilePointer(h, 5, nullptr, FILE_BEGIN);
    // Cuts the file at the current position, here 5.
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(get("p.bin"), "01234");
    // Starts nonzero so that the check below proves the high half is written even when it is 0.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 5u);
    EXPECT_EQ(high, 0u);

    // 64-bit positions through the high part (a sparse file of just over 4 GiB).
    LONG hi = 1;
    // The target is 1 * 2^32 + 16 = 4294967312; the low half 16 is returned and the high half
    // comes back through hi.
    EXPECT_EQ(SetFilePointer(h, 16, &hi, FILE_BEGIN), 16u);
    EXPECT_EQ(hi, 1);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, &high), 16u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);  // does not fit 32 bits
    // Together with the low half -16 this forms the 64-bit distance -16. With a high half of 0 the
    // low half would count as 4294967280. From 2^32 + 16 the move ends at 2^32, so the low half is
    // 0 and hi is 1.
    hi = -1;
    EXPECT_EQ(SetFilePointer(h, -16, &hi, FILE_END), 0u);  // 16 back from the end
    EXPECT_EQ(hi, 1);
    // Shrinks the file again, so the read of its whole content below stays small.
    SetFilePointer(h, 3, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 3u);
    EXPECT_EQ(GetFileType(h), (DWORD)FILE_TYPE_DISK);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(get("p.bin"), "012");
}

TEST_F(Files, ReadStopsAtEndOfFile) {
    put("r.txt", "hello");
    HANDLE h = openFile("R.txt", GENERIC_READ, OPEN_EXISTING);
    char buf[16];
    DWORD n;
    // Asking for 16 bytes when 5 are left is a success with a short count; buf is not terminated,
    // so n has to give the length.
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "hello");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // end of file: success, nothing read
    EXPECT_EQ(n, 0u);
    CloseHandle(h);
}

TEST_F(Files, MoveCopyDelete) {
    put("a.txt", "A");
    put("b.txt", "B");
    mkdir("dir");
    SetLastError(0);
    EXPECT_FALSE(MoveFileExA("a.txt", "b.txt", 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // Without a replace flag the target is refused even when it matches only in another case.
    EXPECT_FALSE(MoveFileA("a.txt", "B.TXT"));
    // Both contents in one string show that neither file was lost or overwritten by the refused
    // moves.
    EXPECT_EQ(get("a.txt") + get("b.txt"), "AB");
    EXPECT_TRUE(MoveFileExA("A.TXT", "b.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(get("b.txt"), "A");
    EXPECT_TRUE(MoveFileA("b.txt", "DIR\\c.txt"));  // into a folder matched case-insensitively
    EXPECT_EQ(get("dir/c.txt"), "A");

    // TRUE means fail if the target exists, so the same call works once and is then refused.
    EXPECT_TRUE(CopyFileA("dir\\c.txt", "d.txt", TRUE));
    EXPECT_FALSE(CopyFileA("dir\\c.txt", "d.txt", TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    // The old text is longer than the new one, so leftovers would show if the copy did not cut the
    // target.
    put("e.txt", "longer old text");
    EXPECT_TRUE(CopyFileA("d.txt", "e.txt", FALSE));
    EXPECT_EQ(get("e.txt"), "A");

    // The rows rely on what is on disk by now: dir holds c.txt, and d.txt exists. The calls are
    // wrapped in lambdas so that each runs only after the last error is cleared.
    struct Bad {
        std::function<BOOL()> call;
        DWORD error;
        const char* what;
    } bad[] = {
        {[] { return MoveFileExA("none.txt", "x.txt", MOVEFILE_REPLACE_EXISTING); }, ERROR_FILE_NOT_FOUND, "move missing"},
        {[] { return MoveFileA("d.txt", "nowhere\\x.txt"); }, ERROR_PATH_NOT_FOUND, "move into missing folder"},
        {[] { return CopyFileA("none.txt", "x.txt", FALSE); }, ERROR_FILE_NOT_FOUND, "copy missing"},
        {[] { return DeleteFileA("none.txt"); }, ERROR_FILE_NOT_FOUND, "delete missing"},
        {[] { return DeleteFileA("nowhere\\none.txt"); }, ERROR_PATH_NOT_FOUND, "delete in missing folder"},
        {[] { return DeleteFileA("dir"); }, ERROR_ACCESS_DENIED, "delete folder"},
        {[] { return CreateDirectoryA("DIR", nullptr); }, ERROR_ALREADY_EXISTS, "create existing folder"},
        {[] { return CreateDirectoryA("a\\b", nullptr); }, ERROR_PATH_NOT_FOUND, "create in missing folder"},
        {[] { return RemoveDirectoryA("dir"); }, ERROR_DIR_NOT_EMPTY, "remove full folder"},
        {[] { return RemoveDirectoryA("d.txt"); }, ERROR_DIRECTORY, "remove a file"},
    };
    for (const Bad& b : bad) {
        SetLastError(0);
        EXPECT_FALSE(b.call()) << b.what;
        EXPECT_EQ(GetLastError(), b.error) << b.what;
    }
    EXPECT_TRUE(DeleteFileA("D.TXT"));
    EXPECT_FALSE(exists("d.txt"));
    EXPECT_TRUE(CreateDirectoryA("New", nullptr));
    EXPECT_TRUE(RemoveDirectoryA("new"));
    EXPECT_FALSE(exists("New"));
}

TEST_F(Files, Attributes) {
    put("f.txt", "x");
    mkdir("Sub");
    EXPECT_EQ(GetFileAttributesA("SUB") & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    DWORD f = GetFileAttributesA("F.txt");
    // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before single bits mean
    // anything.
    ASSERT_NE(f, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(f & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesA("none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // A missing last part gives ERROR_FILE_NOT_FOUND, a missing folder before it
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesA("none\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

// A file without the owner's write bit is read-only for every caller, root included.
TEST_F(Files, ReadOnlyFilesAreKept) {
    put("ro.txt", "kept");
    put("new.txt", "new");
    // Replaces the whole mode with read for owner and group, which removes every write bit.
    std::filesystem::permissions(host("ro.txt"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_EQ(GetFileAttributesA("RO.TXT") & FILE_ATTRIBUTE_READONLY, (DWORD)FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesA("new.txt") & FILE_ATTRIBUTE_READONLY, 0u);
    // The two moves differ only in the replace flag: with it the read-only target is the obstacle,
    // without it the mere existence of the target.
    struct Refused {
        std::function<BOOL()> call;
        DWORD error;
        const char* what;
    } refused[] = {
        {[] { return CreateFileA("ro.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE; },
         ERROR_ACCESS_DENIED, "open for writing"},
        {[] { return CreateFileA("ro.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr) != INVALID_HANDLE_VALUE; },
         ERROR_ACCESS_DENIED, "open always"},
        {[] { return CreateFileA("ro.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr) != INVALID_HANDLE_VALUE; },
         ERROR_ACCESS_DENIED, "create always"},
        {[] { return CreateFileA("ro.txt", GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE; },
         ERROR_ACCESS_DENIED, "truncate"},
        {[] { return MoveFileExA("new.txt", "ro.txt", MOVEFILE_REPLACE_EXISTING); }, ERROR_ACCESS_DENIED, "replace by move"},
        {[] { return MoveFileA("new.txt", "ro.txt"); }, ERROR_ALREADY_EXISTS, "move onto"},
        {[] { return CopyFileA("new.txt", "ro.txt", FALSE); }, ERROR_ACCESS_DENIED, "copy over"},
        {[] { return DeleteFileA("ro.txt"); }, ERROR_ACCESS_DENIED, "delete"},
    };
    for (const Refused& r : refused) {
        SetLastError(0);
        EXPECT_FALSE(r.call()) << r.what;
        EXPECT_EQ(GetLastError(), r.error) << r.what;
        // Checked after every row, so a call that reports refusal but has already emptied the
        // target or removed the source is caught.
        EXPECT_EQ(get("ro.txt"), "kept") << r.what;
        EXPECT_EQ(get("new.txt"), "new") << r.what;
    }
    HANDLE h = CreateFileA("ro.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    // The attribute is the owner's write bit, both ways; folders keep theirs.
    EXPECT_TRUE(SetFileAttributesA("new.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    // Setting the attribute clears the write bits of group and others too, not just the owner's.
    EXPECT_EQ(std::filesystem::status(host("new.txt")).permissions() & (std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write),
              std::filesystem::perms::none);
    // Gives the write bit back; the deletion below, refused earlier, depends on it.
    EXPECT_TRUE(SetFileAttributesA("ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_NE(std::filesystem::status(host("ro.txt")).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    EXPECT_TRUE(DeleteFileA("ro.txt"));
    mkdir("dir");
    // The call succeeds on a folder but leaves its write bit alone, since on the host that bit
    // decides whether files can be created inside.
    EXPECT_TRUE(SetFileAttributesA("dir", FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(std::filesystem::status(host("dir")).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    EXPECT_FALSE(SetFileAttributesA("none.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // A new file made read-only by its creator is still written through the handle that made it.
    h = CreateFileA("made.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    // The attribute must take effect without hindering this handle: the write below succeeds, and
    // afterwards the file reports itself read-only.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
    CloseHandle(h);
    EXPECT_EQ(get("made.txt"), "abc");
    EXPECT_EQ(GetFileAttributesA("made.txt") & FILE_ATTRIBUTE_READONLY, (DWORD)FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA("made.txt", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Files, FaultHookFailsEachOperation) {
    // Static so that the hook, a lambda without captures, can read it; assigning it switches the
    // fault from one operation to another.
    static std::string failing;
    qw_set_file_fault_hook([](const char* op, const char* hostPath) {
        return failing == op && std::string(hostPath).ends_with("card.qmc");
    });
    // Each call returns true only when the operation fully worked. SetFilePointer returns a
    // position, so the seek row compares it with 2 to get such a result.
    struct Case {
        const char* op;
        std::function<BOOL(HANDLE)> call;  // runs on card.qmc opened for update
        DWORD error;
    } cases[] = {
        {"write", [](HANDLE h) { DWORD n = 9; return WriteFile(h, "NEW", 3, &n, nullptr) && n == 3; }, ERROR_WRITE_FAULT},
        {"read", [](HANDLE h) { char b[4]; DWORD n; return ReadFile(h, b, 4, &n, nullptr); }, ERROR_READ_FAULT},
        {"seek", [](HANDLE h) { return (BOOL)(SetFilePointer(h, 2, nullptr, FILE_BEGIN) == 2); }, ERROR_GEN_FAILURE},
        {"setend", [](HANDLE h) { return SetEndOfFile(h); }, ERROR_WRITE_FAULT},
        {"flush", [](HANDLE h) { return FlushFileBuffers(h); }, ERROR_WRITE_FAULT},
        {"close", [](HANDLE h) { return CloseHandle(h); }, ERROR_GEN_FAILURE},
        {"move", [](HANDLE) { return MoveFileExA("card.qmc", "moved.qmc", MOVEFILE_REPLACE_EXISTING); }, ERROR_GEN_FAILURE},
        {"delete", [](HANDLE) { return DeleteFileA("card.qmc"); }, ERROR_GEN_FAILURE},
        {"open", [](HANDLE) { return (BOOL)(openFile("card.qmc", GENERIC_WRITE, CREATE_ALWAYS) != INVALID_HANDLE_VALUE); }, ERROR_GEN_FAILURE},
    };
    for (const Case& c : cases) {
        // Written anew in each round, since the checks at the end expect known content.
        put("card.qmc", "original");
        put("other.dat", "");
        // The fault stays off while the handle is opened and is armed only afterwards, so just the
        // call under test meets it.
        failing = "";
        HANDLE h = openFile("card.qmc", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        failing = c.op;
        SetLastError(0);
        EXPECT_FALSE(c.call(h)) << c.op;
        EXPECT_EQ(GetLastError(), c.error) << c.op;
        // Other files are not affected by a fault on this one.
        HANDLE o = openFile("other.dat", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
        DWORD n;
        EXPECT_TRUE(WriteFile(o, "ok", 2, &n, nullptr) && FlushFileBuffers(o) && CloseHandle(o)) << c.op;
        // Switched off before the cleanup, or the faulty operation could still hit the calls on
        // card.qmc that follow.
        failing = "";
        // The close row has already used up h through its own CloseHandle, which counts as final
        // even though it reported failure.
        if (std::string(c.op) != "close") CloseHandle(h);
        // The fault has to strike before any effect. SetEndOfFile at position 0 would otherwise
        // have emptied the file, and so would the open with CREATE_ALWAYS.
        EXPECT_EQ(get("card.qmc"), "original") << c.op;
        EXPECT_EQ(get("other.dat"), "ok") << c.op;
    }
}

}  // namespace
