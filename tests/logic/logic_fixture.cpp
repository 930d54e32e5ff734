/*
 * Gives every logic test a world of its own: an empty temporary folder as current directory, a
 * local time that moves when told to, and random values taken from a queue. The fake sources are
 * globals of this file because the hooks are plain functions. SetUp installs them and resets the
 * shared Player(), Logic() and Clock() objects; TearDown undoes this in an order that lets the
 * folder be deleted.
 */
#include "logic_fixture.h"

#include <cstring>
#include <random>

namespace {

SYSTEMTIME g_now{};
DWORD g_ticks = 0;
std::deque<int> g_random;

DWORD fakeTicks() { return g_ticks; }
void fakeLocalTime(SYSTEMTIME* out) { *out = g_now; }
// Returns at once and advances the tick count alone; the local time stays where SetClock put it.
void fakeSleep(DWORD ms) { g_ticks += ms; }
QwTimeHooks virtualTime() {
    QwTimeHooks h{};
    h.tickCount = fakeTicks;
    h.localTime = fakeLocalTime;
    h.sleep = fakeSleep;
    return h;
}

// An empty queue gives 0 instead of failing, so tests need to queue just the draws they care
// about.
int scriptedRandom() {
    if (g_random.empty()) return 0;
    int v = g_random.front();
    g_random.pop_front();
    return v;
}

// January and February count as part of the year before, which puts the leap day at its end. For
// 2010-02-14: 2009 + 502 - 20 + 5 + 3 + 14 = 2513, and 2513 % 7 = 0, Sunday in SYSTEMTIME.
int dayOfWeek(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Empties subfolders before removing their parent, as RemoveDirectoryA refuses a folder with
// content. Without skipping "." and ".." the recursion would not end.
void removeTree(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = dir + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

}  // namespace

void LogicTest::SetUp() {
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, savedDir_), 0u);
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    std::random_device rd;
    tempDir_ = std::string(temp) + "qm_logic_" + std::to_string(rd()) + std::to_string(rd());
    ASSERT_TRUE(CreateDirectoryA(tempDir_.c_str(), nullptr));
    // From here on the relative paths of game and tests, such as Misc\0.qmc, resolve inside the
    // temporary folder.
    ASSERT_TRUE(SetCurrentDirectoryA(tempDir_.c_str()));
    ASSERT_TRUE(CreateDirectoryA("Misc", nullptr));

    const QwTimeHooks hooks = virtualTime();
    qw_set_time_hooks(&hooks);
    SetClock(2010, 2, 14, 9, 30);
    g_random.clear();
    SetLogicRandom(scriptedRandom);
    CloseMemoryCards();
    Player() = PlayerRecord{};
    Logic() = LogicState{};
    Clock() = GameClock{};
    SetPageSeam(&seam);
    SetSoundSwitch([] { return false; });  // keep the tests quiet
}

void LogicTest::TearDown() {
    SetPageSeam(nullptr);
    SetSoundSwitch(nullptr);
    SetLogicRandom(nullptr);
    // Cards are closed and the old directory is restored before the tree is removed, since Windows
    // won't remove the current directory of a process.
    CloseMemoryCards();
    qw_set_time_hooks(nullptr);
    SetCurrentDirectoryA(savedDir_);
    removeTree(tempDir_);
}

void LogicTest::SetClock(int year, int month, int day, int hour, int minute, int second) {
    g_now = SYSTEMTIME{};
    g_now.wYear = (WORD)year;
    g_now.wMonth = (WORD)month;
    g_now.wDay = (WORD)day;
    g_now.wDayOfWeek = (WORD)dayOfWeek(year, month, day);
    g_now.wHour = (WORD)hour;
    g_now.wMinute = (WORD)minute;
    g_now.wSecond = (WORD)second;
}

// Appends to the queue, so several calls in a row are consumed in the order they were made.
void LogicTest::QueueRandom(std::initializer_list<int> values) {
    for (int v : values) g_random.push_back(v);
}

size_t LogicTest::RandomLeft() { return g_random.size(); }

// Creates each prefix in turn: for Data\Game\Books that is Data, Data\Game and the full path. The
// result is ignored because a folder may exist already.
void LogicTest::MakeFolder(const std::string& path) {
    for (size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

void LogicTest::PutFile(const std::string& path, const std::string& bytes) {
    size_t cut = path.rfind('\\');
    if (cut != std::string::npos) MakeFolder(path.substr(0, cut));
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD put = 0;
    ASSERT_TRUE(bytes.empty() || ::WriteFile(h, bytes.data(), (DWORD)bytes.size(), &put, nullptr));
    CloseHandle(h);
}

void LogicTest::PutRecord(const char* name, const std::string& bytes) {
    QM_MemoryCard* card = MemoryCard();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(WriteRecord(card, name, bytes.data(), (uint32_t)bytes.size()), 1);
}

// A record of length 0 counts as found and gives an empty string without a read. When there is no
// record, bytes keeps its old content.
bool LogicTest::GetRecord(const char* name, std::string& bytes) {
    QM_MemoryCard* card = MemoryCard();
    const QM_CardEntry* e = card ? FindRecord(card, name) : nullptr;
    if (!e) return false;
    bytes.assign(e->length, '\0');
    return e->length == 0 || ReadRecord(card, e->id, bytes.data(), e->length) == 1;
}

// Strings are stored one after the other, each with its own zero byte: the count, the conditions,
// then &START.
void LogicTest::WriteIdx(const std::string& fileName, const std::vector<std::string>& conditions,
                         const std::string& count) {
    std::string bytes = count + '\0';
    for (const std::string& c : conditions) bytes += c + '\0';
    bytes += std::string("&START") + '\0';
    PutFile(std::string("Data\\Game\\Books\\") + fileName, bytes);
}

std::vector<std::string> OpenConditions() {
    return {"无限制", "无限制", "无", "无", "无", "无次数限制"};
}
