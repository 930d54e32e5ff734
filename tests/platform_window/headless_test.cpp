// The headless driver: script lines, virtual clock, screenshots, logs, process exit.
#include "qw_test_dir.h"
#include "test_support.h"

#include <cstdio>
#include <vector>
#include <unistd.h>
#include <sys/wait.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Script lines and files are UTF-8; plain literals here are GBK.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A file that cannot be opened reads as an empty string, the same as an empty file. Binary mode
// keeps the bytes as written.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// rfind with start 0 can match only at the beginning of a line, so this tests a prefix. It
// searches everything logged so far, including lines from earlier steps of the same test.
bool logHas(const std::string& prefix) {
    for (auto& l : qw_headless::log())
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

// The caller removes the directory when done.
std::filesystem::path tempDir() {
    return qw_test::uniqueDir("qw_window_test_");
}
}  // namespace

TEST(HeadlessScript, ParsesLines) {
    // number carries the milliseconds of "run" and the last argument of "select"; text carries the
    // rest of the line for verbs such as "type", "key" and "menu". In rows with ok false, the
    // fields after it are fillers that are not compared. A date must exist: 30 February 2010 is
    // refused, 29 February 2012 is accepted because that is a leap year.
    struct Case {
        const char* line;
        bool ok;
        const char* verb;
        int x, y;
        bool relative;
        long number;
        const char* text;
    } cases[] = {
        {"click 10 20", true, "click", 10, 20, false, 0, ""},
        {"  dblclick @5 -6  ", true, "dblclick", 5, -6, true, 0, ""},
        {"run 1500", true, "run", 0, 0, false, 1500, ""},
        {"run -1", false, "", 0, 0, false, 0, ""},
        {"run soon", false, "", 0, 0, false, 0, ""},
        {"select 3 4 2", true, "select", 3, 4, false, 2, ""},
        {"select 3 4", false, "", 0, 0, false, 0, ""},
        {"click 10", false, "", 0, 0, false, 0, ""},
        {"click 10 20 30", false, "", 0, 0, false, 0, ""},
        {"type 你好 world", true, "type", 0, 0, false, 0, "你好 world"},
        {"key F12", true, "key", 0, 0, false, 0, "F12"},
        {"key F13", false, "", 0, 0, false, 0, ""},
        {"key Hyper", false, "", 0, 0, false, 0, ""},
        {"tray dblclick", true, "tray", 0, 0, false, 0, "dblclick"},
        {"tray wave", false, "", 0, 0, false, 0, ""},
        {"menu 打开工程", true, "menu", 0, 0, false, 0, "打开工程"},
        {"shot", false, "", 0, 0, false, 0, ""},
        {"cancel-file now", false, "", 0, 0, false, 0, ""},
        {"clock 2010-02-30T09:30:00", false, "", 0, 0, false, 0, ""},
        {"clock 2012-02-29T23:59:59", true, "clock", 0, 0, false, 0, ""},
        {"# a comment", true, "", 0, 0, false, 0, ""},
        {"jump 1 2", false, "", 0, 0, false, 0, ""},
    };
    for (const auto& c : cases) {
        qw_headless::Command cmd;
        std::string err;
        bool ok = qw_headless::parseLine(c.line, &cmd, &err);
        EXPECT_EQ(ok, c.ok) << c.line << " " << err;
        // A refused line must explain itself in err. The command is compared only when parsing
        // succeeded and was meant to.
        if (!ok || !c.ok) {
            if (!ok) {
                EXPECT_FALSE(err.empty()) << c.line;
            }
            continue;
        }
        EXPECT_EQ(cmd.verb, c.verb) << c.line;
        EXPECT_EQ(cmd.x, c.x) << c.line;
        EXPECT_EQ(cmd.y, c.y) << c.line;
        EXPECT_EQ(cmd.relative, c.relative) << c.line;
        EXPECT_EQ(cmd.number, c.number) << c.line;
        if (cmd.verb != "clock") {
            EXPECT_EQ(cmd.text, c.text) << c.line;
        }
    }
}

TEST_F(WindowTest, VirtualClockFollowsSleepAndClockLines) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2010);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 14);
    EXPECT_EQ(t.wDayOfWeek, 0);  // a Sunday
    EXPECT_EQ(t.wHour, 9);
    EXPECT_EQ(t.wMinute, 30);
    DWORD tick = GetTickCount();
    // 90 minutes and 250 ms on the virtual clock: 09:30 becomes 11:00:00.250, and the tick count
    // advances by the same amount, so both read one clock.
    Sleep(90 * 60 * 1000 + 250);
    EXPECT_EQ(GetTickCount() - tick, 90u * 60 * 1000 + 250);
    GetLocalTime(&t);
    EXPECT_EQ(t.wHour, 11);
    EXPECT_EQ(t.wMinute, 0);
    EXPECT_EQ(t.wMilliseconds, 250);
    // A clock line moves the date itself. One more second carries over the day, month and year
    // into 1 January 2012, again a Sunday.
    ASSERT_TRUE(qw_headless::runLine("clock 2011-12-31T23:59:59"));
    Sleep(1000);
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2012);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 1);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wDayOfWeek, 0);
}

TEST_F(WindowTest, ShotShowsShapedWindowsInZOrder) {
    HWND back = popup(0, 0, 300, 300);
    // A system colour index plus one stands for that colour's brush in a class background. It
    // applies to the whole class, which is why the shaped window is created with another one.
    SetClassLongPtrA(back, GCLP_HBRBACKGROUND, (LONG_PTR)(COLOR_HIGHLIGHT + 1));
    HWND shaped = popup(100, 100, 100, 100, true, "QW_TEST_DBL");
    // The right angle is at the window's top left, so a point lies inside while x + y < 100 in
    // window coordinates. Screen (110,110) is (10,10), inside; (190,190) is (90,90), outside.
    POINT tri[] = {{0, 0}, {100, 0}, {0, 100}};
    // After a successful SetWindowRgn the system owns the region, so it is not deleted here.
    SetWindowRgn(shaped, CreatePolygonRgn(tri, 3, WINDING), TRUE);
    // Asks for a repaint with erasing, so that the new class brush reaches the screen image before
    // pixels are read.
    InvalidateRect(back, nullptr, TRUE);
    pump();
    const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF desktopColour = GetSysColor(COLOR_DESKTOP);
    struct Case {
        int x, y;
        COLORREF want;
    } cases[] = {
        {110, 110, window},     // the shaped window, inside its triangle
        {190, 190, highlight},  // outside the triangle: the window below shows
        {20, 20, highlight},
        {500, 500, desktopColour},
    };
    for (const auto& c : cases) EXPECT_EQ(qw_headless::pixel(c.x, c.y), c.want) << c.x << "," << c.y;

    auto dir = tempDir();
    auto file = (dir / "screen.png").string();
    ASSERT_TRUE(qw_headless::runLine("shot " + file));
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The shot covers the whole screen, not one window.
    EXPECT_EQ(cairo_image_surface_get_width(png), GetSystemMetrics(SM_CXSCREEN));
    cairo_surface_destroy(png);
    std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, LogRecordsWindowChangesAndTray) {
    HWND h = CreateWindowExA(0, "QW_TEST", "QUILMAR SOFT", WS_POPUP, 100, 100, 480, 272, nullptr, nullptr, nullptr,
                             nullptr);
    ShowWindow(h, SW_SHOWDEFAULT);
    // Only the position changes here and only the size in the next call; the log tells them apart
    // as "move" and "size". The rectangles give right and bottom edges: 120 + 960 = 1080 and 100 +
    // 544 = 644. A popup without a border has equal window and client rectangles.
    MoveWindow(h, 120, 100, 480, 272, TRUE);
    MoveWindow(h, 120, 100, 960, 544, TRUE);
    EXPECT_TRUE(logHas("window show \"QUILMAR SOFT\" class=QW_TEST window=(100,100)-(580,372) client=(100,100)-(580,372)"));
    EXPECT_TRUE(logHas("window move \"QUILMAR SOFT\" class=QW_TEST window=(120,100)-(600,372)"));
    EXPECT_TRUE(logHas("window size \"QUILMAR SOFT\" class=QW_TEST window=(120,100)-(1080,644)"));

    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = h;
    nid.uID = 101;
    // NIF_ICON is left out, which is why the log says icon=none. The GBK tip is logged as UTF-8
    // with its line break written as \n.
    nid.uFlags = NIF_MESSAGE | NIF_TIP;
    nid.uCallbackMessage = WM_USER + 1;
    strcpy(nid.szTip, "雾铃\n双击还原窗口");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &nid));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &nid));  // already there
    EXPECT_TRUE(logHas(utf8(u8"tray add id=101 icon=none tip=\"雾铃\\n双击还原窗口\"")));

    // A double click on the icon reaches the window as the callback message.
    recorded().clear();
    ASSERT_TRUE(qw_headless::runLine("tray dblclick"));
    pump();
    std::vector<LPARAM> events;
    // The icon's callback carries its id in wParam and the mouse message in lParam. A double click
    // arrives as four of them, the second press as WM_LBUTTONDBLCLK.
    for (auto& m : recorded())
        if (m.msg == WM_USER + 1 && m.wp == 101) events.push_back(m.lp);
    EXPECT_EQ(events, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &nid));
    EXPECT_TRUE(logHas("tray delete id=101"));
    std::string err;
    // With the icon deleted there is nothing to click, so the line fails.
    EXPECT_FALSE(qw_headless::runLine("tray click", &err));

    auto dir = tempDir();
    ASSERT_TRUE(qw_headless::runLine("log " + (dir / "events.txt").string()));
    std::string text = readFile(dir / "events.txt");
    EXPECT_NE(text.find("tray add id=101"), std::string::npos);
    EXPECT_NE(text.find("window size"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, TextsFileListsDrawnTextsInScreenCoordinates) {
    HWND h = popup(100, 50, 200, 100);
    RECT r{10, 20, 110, 40};
    qw_log_text(h, "日历\t页", -1, &r, RGB(255, 0, 16), 0x25);
    auto dir = tempDir();
    ASSERT_TRUE(qw_headless::runLine("texts " + (dir / "t1.txt").string()));
    // The client rectangle is shifted by the window origin (100,50): 10,20,110,40 becomes
    // 110,70,210,90. Tabs separate the fields, so the tab inside the text is written as \t.
    EXPECT_EQ(readFile(dir / "t1.txt"), utf8(u8"日历\\t页\t110,70,210,90\t#FF0010\t0x25\n"));
    ASSERT_TRUE(qw_headless::runLine("texts " + (dir / "t2.txt").string()));
    EXPECT_EQ(readFile(dir / "t2.txt"), "");  // only what was drawn since the previous line
    std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, ScriptTypesGbkAndPressesButtonsOfTheActiveWindow) {
    HWND h = popup(0, 0, 300, 200);
    // The edit control must hold the focus, since typed characters are expected at that window.
    HWND edit = child(h, 11, 0, 0, 100, 20);
    pump();
    SetFocus(edit);
    recorded().clear();
    ASSERT_TRUE(qw_headless::runLine(utf8(u8"type 雾a")));
    pump();
    // The script line is UTF-8 but the window receives GBK: two bytes for the first character and
    // one for "a", three WM_CHAR messages in all.
    std::string typed;
    for (auto& m : recorded())
        if (m.hwnd == edit && m.msg == WM_CHAR) typed += (char)m.wp;
    EXPECT_EQ(typed, "雾a");  // GBK bytes, one WM_CHAR each

    // Real buttons, subclassed so the clicks they get are recorded.
    HWND ok = CreateWindowExA(0, "BUTTON", "确定(&O)", WS_CHILD | WS_VISIBLE, 150, 150, 60, 20, h, (HMENU)1, nullptr,
                              nullptr);
    // Disabled on purpose: its caption matches a script line below, yet that line must fail and no
    // press may reach it.
    HWND cancel = CreateWindowExA(0, "BUTTON", "取消", WS_CHILD | WS_VISIBLE | WS_DISABLED, 220, 150, 60, 20, h,
                                  (HMENU)2, nullptr, nullptr);
    for (HWND b : {ok, cancel}) SetWindowLongPtrA(b, GWLP_WNDPROC, (LONG_PTR)recordingProc);
    // A button is named by its caption without the "&" mark, or by its control id. A null clicked
    // means the line has to fail, either because the button is disabled or because no button has
    // that caption.
    struct Case {
        std::string line;
        HWND clicked;
    } cases[] = {{utf8(u8"button 确定(O)"), ok},
                 {"button 1", ok},
                 {utf8(u8"button 取消"), nullptr},
                 {utf8(u8"button 关闭"), nullptr}};
    for (const auto& c : cases) {
        recorded().clear();
        std::string err;
        EXPECT_EQ(qw_headless::runLine(c.line, &err), c.clicked != nullptr) << c.line << " " << err;
        pump();
        if (c.clicked) {
            // Button is a CS_DBLCLKS class: a second click on the same spot is a double click.
            EXPECT_EQ(countOf(c.clicked, WM_LBUTTONDOWN) + countOf(c.clicked, WM_LBUTTONDBLCLK), 1) << c.line;
        }
        EXPECT_EQ(countOf(cancel, WM_LBUTTONDOWN), 0) << c.line;
    }
    DestroyWindow(h);
}

TEST_F(WindowTest, RelativePositionsUseTheActiveWindowsClientArea) {
    // WS_BORDER puts the client area one pixel inside the window, so "@7 8" lands at 300 + 1 + 7 =
    // 308 and 400 + 1 + 8 = 409 on the screen, while the message still carries the client position
    // 7, 8.
    HWND h = CreateWindowExA(0, "QW_TEST", "t", WS_POPUP | WS_BORDER | WS_VISIBLE, 300, 400, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    pump();
    recorded().clear();
    ASSERT_TRUE(qw_headless::runLine("click @7 8"));
    pump();
    POINT cur;
    GetCursorPos(&cur);
    EXPECT_EQ(cur.x, 308);
    EXPECT_EQ(cur.y, 409);
    const Msg* down = nullptr;
    for (auto& m : recorded())
        if (m.hwnd == h && m.msg == WM_LBUTTONDOWN) down = &m;
    ASSERT_TRUE(down);
    EXPECT_EQ(LOWORD(down->lp), 7);
    EXPECT_EQ(HIWORD(down->lp), 8);
}

// A click handler that runs a nested loop, as a dialog does: the second script line is
// taken while the program waits inside it.
TEST_F(WindowTest, ScriptDrivesNestedModalLoops) {
    static int depth, maxDepth, clicks;
    static bool innerDone;
    // Statics outlive the test body, so they are reset by hand for a repeated run. The handler
    // reaches them without capturing anything.
    depth = maxDepth = clicks = 0;
    innerDone = false;
    overrideProc() = [](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
        *handled = false;
        if (m != WM_LBUTTONDOWN) return 0;
        clicks++;
        // The first click finds depth 0 and enters the nested loop. The second is dispatched
        // inside that loop, finds depth 1 and only sets innerDone, which lets the loop return. The
        // first handler then finishes and posts the quit that ends the outer loop.
        if (depth == 0) {
            depth++;
            maxDepth = std::max(maxDepth, depth);
            qw_modal_loop([](void*) { return innerDone; }, nullptr, nullptr);
            depth--;
            PostQuitMessage(0);
        } else {
            innerDone = true;
        }
        return 0;
    };
    popup(0, 0, 100, 100);
    pump();
    qw_headless::setScript("click 10 10\nrun 100\nclick 20 20\n");
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_TRUE(qw_headless::scriptDone());
    // The "run 100" line between the two clicks accounts for at least 100 ms of virtual time.
    EXPECT_GE(qw_headless::now(), 100u);
}

TEST_F(WindowTest, FileChooserAnswersFromTheScript) {
    // Each chooser call takes its answer from the next file line in the script, here a path and
    // then a cancel; the "run 10" before them does not get in the way.
    qw_headless::setScript("run 10\nchoose-file C:\\game\\a.prj\ncancel-file\n");
    char out[200];
    ASSERT_TRUE(qw_choose_file(nullptr, false, "*.prj\0*.prj\0", out, sizeof out));
    EXPECT_STREQ(out, "C:\\game\\a.prj");
    EXPECT_FALSE(qw_choose_file(nullptr, true, nullptr, out, sizeof out));
    // Four bytes cannot hold the path, so the call reports failure even though the script supplies
    // an answer.
    char tiny[4];
    qw_headless::setScript("choose-file C:\\long\\name.prj\n");
    EXPECT_FALSE(qw_choose_file(nullptr, false, nullptr, tiny, sizeof tiny));
    EXPECT_TRUE(logHas("file chooser open"));
    EXPECT_TRUE(logHas("file chosen C:\\game\\a.prj"));
}

namespace {
int runProbe(const std::string& args, const std::string& env) {
    // env is placed before the program as shell assignments, so several could be given separated
    // by spaces, but a value containing a space would be split. The probe's error output is
    // discarded.
    std::string cmd = env + " QUILMAR_DRIVER=headless \"" QW_PROBE_PROGRAM "\" " + args + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

// Starts the probe with `args`, waits for its "ready", sends the signals 300 ms apart and
// returns its exit status (-1 when it did not end by exit within 10 s).
int signalProbe(const char* args, const std::vector<int>& signals) {
    int out[2];
    if (pipe(out) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        setenv("QUILMAR_DRIVER", "headless", 1);
        // Large enough that the driver's own timeout does not end the probe before the signals do.
        setenv("QUILMAR_TIMEOUT_MS", "2000000000", 1);
        execl(QW_PROBE_PROGRAM, QW_PROBE_PROGRAM, args, (char*)nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // The parent has to close its write end; otherwise read would block forever if the probe died
    // before saying "ready", as the pipe would never reach its end.
    close(out[1]);
    std::string said;
    char c;
    while (said.find("ready") == std::string::npos && read(out[0], &c, 1) == 1) said += c;
    close(out[0]);
    for (int s : signals) {
        kill(pid, s);
        // The pause gives the probe time to act on one signal before the next. Two pending signals
        // of the same kind would merge into one.
        usleep(300000);
    }
    int status = 0;
    // 200 tries of 50 ms make the 10 s limit.
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50000);
    // 0 means the child is still running, so it is killed and reaped. If the loop above already
    // collected it, this call returns -1 and status keeps the value found there.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessProcess, TheSessionsEndReachesTheWindowsAndTheirClosePath) {
    struct Case {
        const char* args;
        std::vector<int> signals;
        // An exit status and not a death by signal, which signalProbe would report as -1. For the
        // stubborn probe 128 + SIGTERM is 143.
        int status;
    } const cases[] = {
        {"session", {SIGTERM}, 23},  // asked, told, then closed: WM_DESTROY quits
        {"session", {SIGHUP}, 23},
        {"session", {SIGINT}, 23},
        {"stubborn", {SIGTERM, SIGTERM}, 128 + SIGTERM},  // refuses and stays: the second ends it
    };
    for (const auto& c : cases) EXPECT_EQ(signalProbe(c.args, c.signals), c.status) << c.args << " " << c.signals.size();
}

TEST(HeadlessProcess, ExitStatusIsTheProgramsOrTheTimeouts) {
    struct Case {
        const char* args;
        std::string env;
        int status;
    } cases[] = {
        {"", "", 7},                                // WinMain's result
        {"tick", "QUILMAR_TIMEOUT_MS=2000", 3},     // never ends, its timer going on: the driver ends it
        // Waits without a timer for input that no script line gives: a hang, reported at once
        // however long the timeout.
        {"wait", "QUILMAR_TIMEOUT_MS=2000", 4},
        {"click-quits", "QUILMAR_TIMEOUT_MS=600000", 4},
        {"wait", "QUILMAR_CLOCK=yesterday", 2},     // a malformed setting is refused
    };
    // Each row starts a separate process, so one probe's settings and clock do not carry over to
    // the next.
    for (const auto& c : cases) EXPECT_EQ(runProbe(c.args, c.env), c.status) << c.args << " " << c.env;

    auto hidden = tempDir();
    // A click left in the script, but no window a person could click.
    std::ofstream(hidden / "s.txt") << "click 20 20\n";
    EXPECT_EQ(runProbe("hidden", "QUILMAR_SCRIPT=" + (hidden / "s.txt").string()), 4);
    std::filesystem::remove_all(hidden);

    auto dir = tempDir();
    // The same probe that ended with 4 above, when no script clicked, now gets its click after 500
    // ms and ends with its own status 5.
    std::ofstream(dir / "s.txt") << "run 500\nclick 20 20\nlog " << (dir / "out.txt").string() << "\n";
    EXPECT_EQ(runProbe("click-quits", "QUILMAR_SCRIPT=" + (dir / "s.txt").string()), 5);
    // The log line after the click still runs after the program ended.
    EXPECT_NE(readFile(dir / "out.txt").find("window show \"probe\""), std::string::npos);
    std::filesystem::remove_all(dir);
}
